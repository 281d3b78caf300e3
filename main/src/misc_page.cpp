/*
 * Moves the viewer and virus scanner settings between the settings file and a MiscPage. Scanner
 * parameters are stored per scanner, under a key derived from the scanner's name, in the same
 * section as the fixed scanner keys. Loading and a change of scanner both go through
 * scanner_changed, while saving only collects changes in the pass.
 */
#include <velmora/misc_page.h>

#include <scanlink/scan_exchange.h>
#include <text/ascii.h>

namespace velmora {

namespace {

constexpr const char* kVirusScanner = "Virus Scanner";

// Parameters proposed for the scanners known by name.
std::string proposed_parameters(const std::string& key)
{
    // These compare exactly, so the key must be in capitals to match; other keys get the template
    // from scanlink.
    if (key == "SCAN.EXE")
        return "/nomem /all /sub";
    if (key == "F-PROT.EXE")
        return "/nomem /command /silent";
    if (key == "MSAV.EXE" || key == "CPAV.EXE")
        return "/P";
    return scanlink::default_template(key);
}

} // namespace

std::string scanner_parameter_key(const std::string& scanner)
{
    // A scanner whose key equals a fixed key of the section would share its entry, so its
    // parameters could overwrite the scan option, for instance. The empty result tells callers to
    // neither read nor store parameters.
    const std::string key = scanlink::scanner_key(scanner);
    for (const char* own : { "VScanEXE", "VScanOption", "ScanReport" })
        if (text::same_text(key, own))
            return {};
    return key;
}

void scanner_changed(MiscPage& page, const SettingsFile& file)
{
    const std::string key = scanner_parameter_key(page.scanner);
    if (key.empty())
        return;
    std::string parameters = file.read_text(kVirusScanner, key.c_str(), "");
    // Stored parameters win over the proposal, and an empty stored value counts as none. If both
    // are empty the page keeps what it had.
    if (parameters.empty())
        parameters = proposed_parameters(key);
    if (!parameters.empty())
        page.parameters = parameters;
}

MiscPage load_misc_page(const SettingsFile& file, std::int16_t viewer_option, const std::string& windows_directory)
{
    MiscPage page;
    page.which_viewer = viewer_option;
    page.viewer = text::to_lower(file.read_text("Velmora", "Viewer", with_trailing_backslash(windows_directory) + "notepad.exe"));
    page.scanner = file.read_text(kVirusScanner, "VScanEXE");
    // Needs page.scanner, so it has to follow the line that reads it.
    scanner_changed(page, file);
    const std::int32_t option = file.read_int(kVirusScanner, "VScanOption");
    // Only 1 and 2 are accepted; a stored 7, for example, becomes 0.
    page.scan_option = option == 1 || option == 2 ? static_cast<std::int16_t>(option) : 0;
    return page;
}

std::optional<PageRefusal> save_misc_page(const MiscPage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    out.set_int("Velmora", "WhichViewer", page.which_viewer);
    out.set("Velmora", "Viewer", text::to_lower(page.viewer));
    out.set(kVirusScanner, "VScanEXE", text::to_lower(page.scanner));
    if (const std::string key = scanner_parameter_key(page.scanner); !key.empty())
        out.set(kVirusScanner, key, text::to_lower(page.parameters));
    out.set_int(kVirusScanner, "VScanOption", page.scan_option);
    // No value on this page is refused.
    return std::nullopt;
}

} // namespace velmora
