// The driver of a desktop without a display: answers from the script, or
// prints to standard error and takes the default.
#include "user_service.h"

#include <cstdio>
#include <cstdlib>

namespace win {

namespace {

struct ButtonName {
    int id;
    const char* name;
};

constexpr ButtonName kButtons[] = {
    { IDOK, "OK" }, { IDCANCEL, "Cancel" }, { IDABORT, "Abort" }, { IDRETRY, "Retry" },
    { IDIGNORE, "Ignore" }, { IDYES, "Yes" }, { IDNO, "No" },
};

const char* button_name(int id)
{
    for (auto& b : kButtons)
        if (b.id == id)
            return b.name;
    return "?";
}

// Drops each ampersand, doubled ones too, which does no harm to matching because both sides are
// stripped.
std::string strip_ampersands(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '&')
            out += c;
    return out;
}

} // namespace

// Turns a script's answer into a button id: a name such as "Yes", the same with "ID" in front, or
// a decimal number. Anything else gives 0.
int detail::button_named(const std::string& answer)
{
    for (auto& b : kButtons)
        if (text::same_text(answer, b.name) || text::same_text(answer, std::string("ID") + b.name))
            return b.id;
    char* end = nullptr;
    const long n = std::strtol(answer.c_str(), &end, 10);
    // The number must fill the whole answer: "7" gives 7, while "7x" and an empty answer give 0.
    return (!answer.empty() && *end == '\0') ? static_cast<int>(n) : 0;
}

// The second value of the result is true only when the script chose a button that the box really
// has; the printed fallbacks return the default with false.
BoxAnswer HeadlessDriver::message_box(const MessageBoxRequest& request)
{
    if (auto* script = answer_script()) {
        if (auto entry = script->take_box(request.caption, request.text)) {
            const int id = detail::button_named(entry->answer);
            // A numeric answer passes button_named() unchecked, so it is compared here with the
            // buttons on offer.
            for (int b : request.buttons)
                if (b == id)
                    return { id, true };
            std::fprintf(stderr, "answer script line %d: the box \"%s\" has no button \"%s\"; taking the default\n",
                entry->line, request.caption.c_str(), entry->answer.c_str());
            return { request.default_button, false };
        }
    }
    std::string buttons;
    for (int b : request.buttons)
        buttons += std::string(buttons.empty() ? "" : " ") + button_name(b);
    std::fprintf(stderr, "[%s] %s (%s) -> %s\n", request.caption.c_str(), request.text.c_str(), buttons.c_str(), button_name(request.default_button));
    return { request.default_button, false };
}

// A script entry without a button name still counts as scripted: its fields are used and the
// default button is pressed. With no entry the fields stay as FormAnswer sets them up.
FormAnswer HeadlessDriver::show_form(const FormRequest& request)
{
    FormAnswer answer;
    if (auto* script = answer_script()) {
        if (auto entry = script->take_form(request.name, request.caption)) {
            answer.button = entry->answer.empty() ? request.default_button : entry->answer;
            answer.fields = entry->fields;
            answer.scripted = true;
            return answer;
        }
    }
    std::fprintf(stderr, "[%s] form %s -> %s\n", request.caption.c_str(), request.name.c_str(), request.default_button.c_str());
    answer.button = request.default_button;
    return answer;
}

// Returns the id of the first item whose text matches the script, or 0 when there is no script, no
// entry or no match. Unlike the boxes and forms, it prints nothing.
UINT HeadlessDriver::track_popup_menu(const PopupMenuRequest& request)
{
    if (auto* script = answer_script()) {
        if (auto entry = script->take_popup(request.items)) {
            // The entry's text is preferred and its answer serves when the text is empty.
            // Stripping lets "Open" match an item written "&Open".
            const std::string wanted = strip_ampersands(entry->text.empty() ? entry->answer : entry->text);
            for (auto& item : request.items)
                if (text::same_text(strip_ampersands(item.text), wanted))
                    return item.id;
        }
    }
    return 0;
}

void HeadlessDriver::unshown_box(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "[%s] %s (not shown)\n", request.caption.c_str(), request.text.c_str());
}

void HeadlessDriver::message_beep(UINT) { }

// Reports success without playing, so callers carry on as if the sound had been heard.
BOOL HeadlessDriver::play_sound(const std::string&, UINT) { return TRUE_; }

} // namespace win
