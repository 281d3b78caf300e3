// Message boxes, beeps and sounds, modal forms: recorded, then shown
// through the desktop's display driver.
#include "user_service.h"

#include <cstdio>
#include <cstdlib>

using namespace win::detail;

namespace win {

namespace {

// Passes message boxes, forms, beeps and sounds to the current display driver and keeps a log of
// them. The driver is called first and the event is appended to service().shown afterwards, since
// the event includes the answer. The driver and the answer script live in the service and are
// created on first use unless a caller has set them. MessageBox also disables the windows its mode
// blocks while the driver runs.
std::vector<int> buttons_of(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE:
        return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL:
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case MB_RETRYCANCEL:
        return { IDRETRY, IDCANCEL };
    default:
        return { IDOK };
    }
}

void record(ShownEvent event) { service().shown.push_back(std::move(event)); }

} // namespace

// Falls back to a HeadlessDriver when none is set, so setting a null driver brings the headless
// one back at the next call.
DisplayDriver& display_driver()
{
    auto& user = service();
    if (!user.driver)
        user.driver = std::make_unique<HeadlessDriver>();
    return *user.driver;
}

// Destroys the previous driver, so a reference obtained earlier from display_driver() must not be
// used after this.
void set_display_driver(std::unique_ptr<DisplayDriver> driver) { service().driver = std::move(driver); }

AnswerScript* answer_script()
{
    auto& user = service();
    if (!user.script_loaded) {
        // Set before the file is read, so a script that fails to load is reported once and not
        // tried again.
        user.script_loaded = true;
        if (const char* path = std::getenv("VELMORA_ANSWERS"); path && *path) {
            std::string error;
            user.script = AnswerScript::load_file(path, &error);
            if (!user.script)
                std::fprintf(stderr, "VELMORA_ANSWERS: %s\n", error.c_str());
        }
    }
    // Points into the service and holds until set_answer_script replaces the script.
    return user.script ? &*user.script : nullptr;
}

void set_answer_script(std::optional<AnswerScript> script)
{
    auto& user = service();
    // Keeps the environment variable from being read later, even when `script` is empty and so
    // turns scripting off.
    user.script_loaded = true;
    user.script = std::move(script);
}

// A loaded answer script counts as someone to answer. It is looked up only if the driver itself
// reaches nobody.
bool person_reachable() { return display_driver().reaches_a_person() || answer_script() != nullptr; }

// Tells the driver about a box that was not put up; unlike MessageBox it adds nothing to the shown
// events.
void note_unshown_box(HWND owner, const std::string& text, const std::string& caption, UINT style)
{
    MessageBoxRequest request;
    request.owner = IsWindow(owner) ? owner : 0;
    request.text = text;
    request.caption = caption;
    request.style = style;
    display_driver().unshown_box(request);
}

const std::vector<ShownEvent>& shown_events() { return service().shown; }

void clear_shown_events() { service().shown.clear(); }

FormAnswer show_modal_form(const FormRequest& request)
{
    auto answer = display_driver().show_form(request);
    ShownEvent event;
    event.kind = ShownEvent::Kind::Form;
    event.text = request.name;
    event.caption = request.caption;
    event.answer_text = answer.button;
    event.fields = answer.fields;
    event.scripted = answer.scripted;
    record(std::move(event));
    return answer;
}

} // namespace win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    win::MessageBoxRequest request;
    request.owner = IsWindow(owner) ? owner : 0;
    request.text = text ? text : "";
    request.caption = caption ? caption : "Error";
    request.style = style;
    request.buttons = win::buttons_of(style);
    // The style holds the default button as a number from 0: MB_DEFBUTTON2 gives 1, so MB_YESNO
    // defaults to IDNO. A number beyond the buttons, such as 1 with a lone OK, falls back to the
    // first.
    const std::size_t def = (style & MB_DEFMASK) >> 8;
    request.default_button = request.buttons[def < request.buttons.size() ? def : 0];

    // While the box is up its owner cannot be used (application modal), or
    // none of the task's top-level windows can (task modal), as with a real box.
    std::vector<HWND> disabled;
    // Remembers just the windows it disabled itself, so one that was already disabled is not
    // enabled by mistake when the box closes.
    auto disable = [&](HWND hwnd) {
        if (IsWindow(hwnd) && IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE_);
            disabled.push_back(hwnd);
        }
    };
    // Without a current task, without an owner for an application-modal box, or in another mode,
    // no window is disabled.
    const UINT mode = style & MB_MODEMASK;
    if (mode == MB_TASKMODAL) {
        if (auto* task = desktop::Task::current())
            for (HWND top : service().top_level())
                if (GetWindowTask(top) == task->handle())
                    disable(top);
    } else if (mode == MB_APPLMODAL && request.owner) {
        disable(request.owner);
    }
    const auto answer = win::display_driver().message_box(request);
    // Windows may have been destroyed while the box was up, hence the second IsWindow check.
    for (HWND hwnd : disabled)
        if (IsWindow(hwnd))
            EnableWindow(hwnd, TRUE_);

    win::ShownEvent event;
    event.kind = win::ShownEvent::Kind::MessageBox;
    event.owner = request.owner;
    event.text = request.text;
    event.caption = request.caption;
    event.style = style;
    event.answer = answer.button;
    event.scripted = answer.scripted;
    win::record(std::move(event));
    return answer.button;
}

void MessageBeep(UINT type)
{
    win::display_driver().message_beep(type);
    win::ShownEvent event;
    event.kind = win::ShownEvent::Kind::Beep;
    event.style = type;
    win::record(std::move(event));
}

BOOL sndPlaySound(LPCSTR soundName, UINT flags)
{
    const std::string name = soundName ? soundName : "";
    // A null name does not reach the driver; it counts as success and is recorded with an empty
    // text.
    const BOOL played = soundName ? win::display_driver().play_sound(name, flags) : TRUE_;
    win::ShownEvent event;
    event.kind = win::ShownEvent::Kind::Sound;
    event.text = name;
    event.style = flags;
    event.answer = played;
    win::record(std::move(event));
    return played;
}
