// A page of the configuration notebook as its frame sees it: it builds its
// controls in the page's group box, shows its values loaded from velmora.ini,
// and on OK reads its controls back and checks and saves them into the pass.
#pragma once

#include <velmora/configuration.h>
#include <velmora/main_core.h>

#include <vcl/stdctrls.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

// What a page needs of the notebook around it.
struct PageHost {
    MainCore& core;
    HWND main; // the main window
    std::function<HWND()> notebook; // the notebook's window, owner of the page's messages

    // An exclamation message over the notebook; the answer (IDOK...).
    int tell(const std::string& text, const std::string& caption, int sound = 8) const
    {
        return tell_user(core.engine(), notebook(), text, caption, MB_ICONEXCLAMATION, sound, 0);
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
};

using PageMaker = std::unique_ptr<NotebookPage> (*)(PageHost& host);

std::unique_ptr<NotebookPage> MakeEncodePage(PageHost& host);
std::unique_ptr<NotebookPage> MakeDecodePage(PageHost& host);

} // namespace velmora
