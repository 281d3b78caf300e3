/*
 * Moves the Encode settings between the settings file and an EncodePage. Loading reads the values
 * in one pass and lets some of them depend on others already read. Saving queues changes in the
 * pass's SettingsChanges and stops at the first entry it cannot accept, handing back a refusal for
 * the caller to show. Changes queued ahead of a refusal are already in the pass by then, so the
 * caller decides what becomes of them. Questions to the user go through pass.tell, and an answer
 * can queue further values.
 */
#include <velmora/configuration.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>

namespace velmora {

namespace {

constexpr const char* kEncode = "Encode";

PageRefusal encode_refusal(std::string message, std::string caption)
{
    return { 0, std::move(message), std::move(caption) };
}

TellUser pass_message(std::string text, UINT style, int sound, int default_answer)
{
    TellUser message;
    message.text = std::move(text);
    message.caption = "Encode Code Type";
    message.style = style;
    message.beep = MB_ICONEXCLAMATION;
    message.sound = sound;
    message.default_answer = default_answer;
    return message;
}

} // namespace

EncodePage load_encode_page(const SettingsFile& file)
{
    EncodePage page;
    // LineLength counts only while CustomLine is set; otherwise the length is 60, whatever number
    // is stored.
    page.line_length = file.read_flag("Velmora", "CustomLine") ? file.read_int("Velmora", "LineLength") : 60;
    page.code_type = static_cast<std::int16_t>(file.read_int(kEncode, "CodeType"));
    page.line_checksum = file.read_int(kEncode, "LineCheckSum") == 1;
    page.file_checksum = file.read_int(kEncode, "FileCheckSum") == 1;
    page.headers = file.read_int(kEncode, "Headers") == 1;
    // A description needs headers: a stored FileDescription of 1 with Headers at 0 loads as false.
    page.file_description = page.headers && file.read_int(kEncode, "FileDescription") == 1;
    page.descriptive_name = file.read_int(kEncode, "DescriptiveName") == 1;
    page.include_table = file.read_int(kEncode, "IncludeTable") == 1;
    page.embl_file = file.read_int(kEncode, "EMBLFile") == 1;
    page.single_file = file.read_int(kEncode, "SingleFile") == 1;
    const auto code = static_cast<EncodeCode>(page.code_type);
    // With SingleFile on and a code other than BinHex or Btoa, neither key below is read and both
    // fields keep the values EncodePage starts with.
    if (!page.single_file || code == EncodeCode::BinHex || code == EncodeCode::Btoa) {
        page.all_one_file = file.read_int(kEncode, "AllOneFile") == 1;
        // The two options exclude each other, and AllOneFile wins when both are stored as 1.
        if (!page.all_one_file)
            page.number_by_extension = file.read_int(kEncode, "NumberByExtension") == 1;
    }
    page.zip_first = file.read_flag(kEncode, "ZIPFirst");
    page.auto_email = file.read_flag(kEncode, "AutoEMail");
    page.bytes_per_file = file.read_int(kEncode, "BytesPerFile");
    page.extension = file.read_text(kEncode, "Extension");
    page.dir_option = static_cast<std::int16_t>(file.read_int(kEncode, "DirOption"));
    page.directory = file.read_dir(kEncode, "Directory");
    page.file_type = static_cast<std::int16_t>(file.read_int(kEncode, "FileType"));
    page.name_user = file.read_int(kEncode, "SetNameFirst") == 1;
    return page;
}

std::optional<PageRefusal> save_encode_page(const EncodePage& page, PassContext& pass)
{
    SettingsChanges& out = pass.changes;
    out.set_flag(kEncode, "LineCheckSum", page.line_checksum);
    out.set_flag(kEncode, "FileCheckSum", page.file_checksum);
    out.set_flag(kEncode, "Headers", page.headers);
    out.set_flag(kEncode, "FileDescription", page.file_description);
    out.set_flag(kEncode, "DescriptiveName", page.descriptive_name);
    out.set_flag(kEncode, "IncludeTable", page.include_table);
    out.set_flag(kEncode, "EMBLFile", page.embl_file);
    out.set_flag(kEncode, "SingleFile", page.single_file);
    out.set_flag(kEncode, "AllOneFile", page.all_one_file);
    out.set_flag(kEncode, "NumberByExtension", page.number_by_extension);
    out.set_flag(kEncode, "ZIPFirst", page.zip_first);
    out.set_flag(kEncode, "AutoEMail", page.auto_email);

    // Both limits are allowed: 1 and 16384000 pass, 0 and 16384001 are refused.
    if (page.bytes_per_file < 1 || page.bytes_per_file > 16384000)
        return encode_refusal(texts::invalid_entry, "Bytes Per File");
    out.set_int(kEncode, "BytesPerFile", page.bytes_per_file);

    // The normalized extension is what gets stored, not the text as typed; no result means a
    // refusal.
    const auto extension = normalize_encode_extension(page.extension);
    if (!extension)
        return encode_refusal(texts::invalid_entry, "Encode Extension");
    out.set(kEncode, "Extension", *extension);

    out.set_int(kEncode, "DirOption", page.dir_option);
    const auto directory = checked_directory(page.directory, pass.engine);
    if (!directory)
        return encode_refusal(texts::invalid_set_directory, "Encode Directory");
    out.set(kEncode, "Directory", *directory);

    out.set_int(kEncode, "CodeType", page.code_type);
    const auto code = static_cast<EncodeCode>(page.code_type);
    // Headers is judged by the page being saved, but HeaderType by the settings file. With
    // HeaderType 1 stored and headers checked, no question is asked.
    if (code == EncodeCode::Base64 && (pass.file.read_int(kEncode, "HeaderType", 0) != 1 || !page.headers)) {
        const int answer = pass.tell(pass_message(texts::warning_2300_you_have_selected_code_type_base64,
            MB_YESNO | MB_ICONEXCLAMATION, 6, IDYES));
        // Yes queues Headers a second time, after the page's own value above, so this has to stay
        // below that line. Another answer leaves both settings alone and the save still goes on.
        if (answer == IDYES) {
            out.set_flag(kEncode, "Headers", true);
            out.set_int(kEncode, "HeaderType", 1);
        }
    }
    // This message is for information: its answer is ignored, and Warnings at 0 silences it.
    if (code == EncodeCode::Boo && pass.file.read_int("Velmora", "Warnings", 0) != 0)
        pass.tell(pass_message(texts::warning_2301_due_to_inherent_errors_in_the,
            MB_ICONEXCLAMATION, 6, 0));
    out.set_int(kEncode, "FileType", page.file_type);
    out.set_flag(kEncode, "SetNameFirst", page.name_user);
    return std::nullopt;
}

} // namespace velmora
