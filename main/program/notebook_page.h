// A page of the configuration notebook as its frame sees it: it builds its
// controls in the page's group box, shows its values loaded from velmora.ini,
// and on OK reads its controls back and checks and saves them into the pass.
#pragma once

#include <velmora/configuration.h>
#include <velmora/main_core.h>

#include <vcl/stdctrls.h>
#include <win/user.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Fields that one page's rules read or change on another page; each page
// fills in its own when it is built, and an empty one is a page not made.
struct PageLinks {
    std::function<bool()> scanner_on; // Misc.: a virus-scanner choice other than Disabled
    std::function<void()> disable_scanner; // Misc.: choose Disabled
    std::function<bool()> run_decoded; // Decode: Run Decoded checked
    std::function<void()> clear_run_decoded; // Decode: uncheck Run Decoded
};

// What a page needs of the notebook around it.
struct PageHost {
    MainCore& core;
    HWND main; // the main window
    std::function<HWND()> notebook; // the notebook's window, owner of the page's messages
    PageLinks links {};

    // [Velmora] Warnings, as the pages read it (off when missing).
    bool warnings() const { return core.settings().read_int("Velmora", "Warnings", 0) != 0; }

    // An exclamation message over the notebook; the answer (IDOK...).
    int tell(const std::string& text, const std::string& caption, int sound = 8) const
    {
        return tell_user(core.engine(), notebook(), text, caption, MB_ICONEXCLAMATION, sound, 0);
    }
    // Asks the directory dialog over the notebook and puts the choice, in lower
    // case, into the field; the field is then selected and focused.
    void browse_directory(vcl::TEdit& field, const char* caption) const;
    // A message of the pass (its own style and answers) over the notebook.
    int tell_over(const TellUser& message) const
    {
        TellUser over = message;
        over.owner = notebook();
        return core.engine().tell_user(over);
    }
};

class NotebookPage {
public:
    virtual ~NotebookPage() = default;
    // Makes the page's controls in its group box.
    virtual void Build(vcl::TGroupBox& group) = 0;
    // Loads the page's values from the settings file and shows them.
    virtual void Load(const SettingsFile& file) = 0;
    // Reads the controls back, checks them and puts the page's keys into the pass.
    virtual std::optional<PageRefusal> Save(PassContext& pass) const = 0;
    // The notebook closes without saving.
    virtual void Cancelled() { }
    // The mail daemon told the notebook that one of its windows has gone.
    virtual void DaemonNotified() { }
};

using PageMaker = std::unique_ptr<NotebookPage> (*)(PageHost& host);

std::unique_ptr<NotebookPage> MakeEncodePage(PageHost& host);
std::unique_ptr<NotebookPage> MakeDecodePage(PageHost& host);
std::unique_ptr<NotebookPage> MakeVelmoraPage(PageHost& host);
std::unique_ptr<NotebookPage> MakeTandrelPage(PageHost& host);
std::unique_ptr<NotebookPage> MakeZipUnzipPage(PageHost& host);
std::unique_ptr<NotebookPage> MakeHookAppPage(PageHost& host);
std::unique_ptr<NotebookPage> MakeTcpIpPage(PageHost& host);
std::unique_ptr<NotebookPage> MakeEMailPostPage(PageHost& host);
std::unique_ptr<NotebookPage> MakeMiscPage(PageHost& host);

} // namespace velmora
