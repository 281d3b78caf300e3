// macappfc.dat through the DOS file layer, and THQXMAC_INFO through the
// display driver (the answer script when no person is there).
#include <mac/mac_passes.h>

#include <win/display.h>
#include <win/dos.h>

#include <cctype>

namespace vme::mac {

namespace {

class DosDataFiles final : public DataFiles {
public:
    std::optional<std::string> read(const std::string& path) override
    {
        auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
        if (!file)
            return std::nullopt;
        std::string bytes;
        char block[4096];
        for (;;) {
            auto n = file->read(block, sizeof block);
            if (!n)
                return std::nullopt;
            if (*n == 0)
                break;
            bytes.append(block, *n);
        }
        return bytes;
    }
    bool write(const std::string& path, const std::string& bytes) override
    {
        auto file = kernel::DosFile::create(path);
        if (!file)
            return false;
        const bool written = file->write(bytes.data(), bytes.size()) == kernel::DosError::None;
        return file->close() == kernel::DosError::None && written;
    }
    bool rename(const std::string& from, const std::string& to) override { return RenameFile(from.c_str(), to.c_str()) != 0; }
    bool remove(const std::string& path) override { return DeleteFile(path.c_str()) != 0; }
    bool exists(const std::string& path) override { return FileExists(path); }
};

// Button names as a person or an answer script gives them.
std::string button_of(const std::string& answer)
{
    std::string lower;
    for (unsigned char c : answer)
        lower.push_back(static_cast<char>(std::tolower(c)));
    if (lower == "ok" || lower == "okbtn")
        return "OKBtn";
    if (lower == "add" || lower == "addfcinfo")
        return "AddFCInfo";
    if (lower == "delete" || lower == "deletefcinfo")
        return "DeleteFCInfo";
    return "CancelBtn";
}

} // namespace

std::shared_ptr<DataFiles> dos_data_files()
{
    return std::make_shared<DosDataFiles>();
}

FormPresenter display_form_presenter()
{
    return [](const FormView& view) {
        win::FormRequest request;
        request.name = "THQXMAC_INFO";
        request.caption = view.caption;
        request.fields = { { "MAC_App", view.application }, { "MAC_FT", view.type }, { "MAC_C", view.creator } };
        request.buttons = { "OK", "Cancel", "AddFCInfo", "DeleteFCInfo" };
        request.default_button = "OK";
        const win::FormAnswer answer = win::show_modal_form(request);
        FormReply reply;
        reply.button = button_of(answer.button);
        auto field = [&](const char* name) -> std::optional<std::string> {
            auto it = answer.fields.find(name);
            return it == answer.fields.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        reply.application = field("MAC_App");
        reply.type = field("MAC_FT");
        reply.creator = field("MAC_C");
        return reply;
    };
}

} // namespace vme::mac
