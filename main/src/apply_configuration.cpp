/*
 * Carries the settings file into the running program: values go to the engine, the
 * decode-extension table and a set of mirrored options that other code reads. An engine set call
 * returns what the engine kept, and passing -1 is how a current value is read back, so several
 * mirrors are filled from the engine and not from the file. A directory the engine did not keep is
 * remembered as refused for the batch to check. The steps run in order, because some of them
 * depend on values the engine has just taken.
 */
#include <velmora/settings.h>

#include <text/ascii.h>
#include <win/profile.h>

#include <algorithm>

namespace velmora {

namespace {

// Keeps the low 16 bits, so a setting outside -32768..32767 wraps instead of being limited: 65537
// becomes 1.
std::int16_t as16(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}

// Ties one settings key to the engine flag that takes its value. The tables below are walked from
// top to bottom, so a row's place also decides when it is sent.
struct FlagKey {
    const char* key;
    EngineFlag setter;
};

// [Encode] after Extension and Directory, in the order they are pushed.
constexpr FlagKey kEncodeKeysBeforeBytes[] = {
    { "Headers", EngineFlag::EncHeaders },
    { "HeaderType", EngineFlag::EncHeaderType },
    { "SingleFile", EngineFlag::EncSingleFile },
    { "AllOneFile", EngineFlag::EncAllOneFile },
    { "LineCheckSum", EngineFlag::EncLineCheckSum },
    { "FileCheckSum", EngineFlag::EncFileCheckSum },
    { "SetNameFirst", EngineFlag::EncNameFirst },
};
constexpr FlagKey kEncodeKeysBeforeMode[] = {
    { "IncludeTable", EngineFlag::EncIncludeTable },
    { "EMBLFile", EngineFlag::EncEmblFile },
    { "CodeType", EngineFlag::EncCodeType },
    { "GuessContentType", EngineFlag::EncContentType },
    { "FileType", EngineFlag::EncFileType },
    { "DirOption", EngineFlag::EncDirOption },
    { "CustomMode", EngineFlag::EncMode },
};
constexpr FlagKey kEncodeKeysAfterMode[] = {
    { "DescriptiveName", EngineFlag::EncDescFileName },
    { "FileDescription", EngineFlag::EncDescription },
    { "NumberByExtension", EngineFlag::EncNumberingOpt },
    { "BinHexHeader", EngineFlag::EncBinHexHdr },
    { "BTOAVersion", EngineFlag::EncBtoaVersion },
};

// Sends the half-open range from first up to last, so last itself is not read and an empty range
// does nothing.
void push_flags(const SettingsFile& settings, Engine& engine, const char* section, const FlagKey* first, const FlagKey* last)
{
    for (const FlagKey* entry = first; entry != last; ++entry)
        engine.set(entry->setter, as16(settings.read_int(section, entry->key)));
}


// The directory the engine kept differs from the one asked for: refused.
bool refused(const std::string& asked, const std::string& kept)
{
    // Drops trailing backslashes down to a length of three, so "C:\OUT\" equals "C:\OUT" while the
    // root "C:\" keeps its own.
    const auto bare = [](std::string dir) {
        while (dir.size() > 3 && dir.back() == '\\')
            dir.pop_back();
        return dir;
    };
    // With no directory asked for, nothing can be refused.
    return !asked.empty() && !text::same_text(bare(asked), bare(kept));
}

} // namespace

std::vector<std::string> decode_extension_list(const SettingsFile& settings)
{
    // Zero selects the built-in list, while a negative count is clamped to 0 below and gives an
    // empty list.
    const std::int32_t count = settings.read_int("Decode", "DecExtNum");
    if (count == 0)
        return { kBuiltInDecodeExtensions.begin(), kBuiltInDecodeExtensions.end() };
    std::vector<std::string> extensions;
    const std::int32_t taken = std::clamp<std::int32_t>(count, 0, DecodeExtensionTable::kCapacity);
    // Keys count from 1: a count of 3 reads Ext1, Ext2 and Ext3. The fallback ".UUE" fills a gap,
    // so the list keeps its length.
    for (std::int32_t i = 1; i <= taken; ++i) {
        const std::string key = "Ext" + std::to_string(i);
        extensions.push_back(settings.read_text("Decode", key.c_str(), ".UUE"));
    }
    return extensions;
}

// Replaces the whole table. Entries past kCapacity are dropped and longer ones are cut to
// kCellLength characters, so contains compares with the cut form.
void DecodeExtensionTable::assign(const std::vector<std::string>& extensions)
{
    m_entries.clear();
    for (const auto& extension : extensions) {
        if (m_entries.size() == kCapacity)
            break;
        m_entries.push_back(extension.substr(0, kCellLength));
    }
}

bool DecodeExtensionTable::contains(std::string_view extension) const
{
    const auto same = [&](const std::string& entry) { return text::same_text(entry, extension); };
    // An empty extension is turned away before the search, so a file without one does not match
    // even an empty table entry.
    return !extension.empty() && std::any_of(m_entries.begin(), m_entries.end(), same);
}

void ApplyConfiguration(const SettingsFile& settings, ConfigurationTargets targets)
{
    Engine& engine = targets.engine;
    OptionMirrors& mirrors = targets.mirrors;

    // 1. [Encode]
    engine.set(EngineText::EncExtension, settings.read_text("Encode", "Extension"));
    const std::string encode_directory = settings.read_dir("Encode", "Directory");
    // If the kept directory differs from the request, the request is stored for
    // output_directory_refused; otherwise the mirror is emptied, so an earlier refusal does not
    // linger.
    mirrors.refused_encode_directory = refused(encode_directory, engine.set(EngineText::EncDirectory, encode_directory)) ? encode_directory : "";
    push_flags(settings, engine, "Encode", std::begin(kEncodeKeysBeforeBytes), std::end(kEncodeKeysBeforeBytes));
    // Passed at full 32-bit width, unlike the flags, so values above 32767 survive.
    engine.set_bytes_per_file(settings.read_int("Encode", "BytesPerFile"));
    push_flags(settings, engine, "Encode", std::begin(kEncodeKeysBeforeMode), std::end(kEncodeKeysBeforeMode));
    engine.set(EngineText::EncModeValue, settings.read_text("Encode", "Mode"));
    push_flags(settings, engine, "Encode", std::begin(kEncodeKeysAfterMode), std::end(kEncodeKeysAfterMode));

    // 2. [Decode]
    engine.set(EngineFlag::DecDumpOption, as16(settings.read_int("Decode", "TempDirOn")));
    const std::string decode_directory = settings.read_dir("Decode", "Directory");
    mirrors.refused_decode_directory = refused(decode_directory, engine.set(EngineText::DecDirectory, decode_directory)) ? decode_directory : "";
    engine.set(EngineFlag::DecNameFirst, as16(settings.read_int("Decode", "SetNameFirst")));
    engine.set(EngineFlag::DecCodeType, as16(settings.read_int("Decode", "CodeType")));
    engine.set(EngineFlag::DecBase64Mode, as16(settings.read_int("Decode", "BASE64Method")));
    engine.set(EngineFlag::DecDirOption, as16(settings.read_int("Decode", "DirOption")));
    engine.set(EngineFlag::DecExtSortOpt, as16(settings.read_int("Decode", "ForceExtSort")));

    // 3. The decode-extension table.
    targets.extensions.assign(decode_extension_list(settings));

    // 4. Temporary directory and line length.
    engine.set(EngineText::TempDirectory, settings.read_dir("Velmora", "TempDirectory"));
    engine.set(EngineFlag::UseCustomLine, as16(settings.read_int("Velmora", "CustomLine")));
    // Asks the engine what it kept: the configured length counts if the answer is 1, otherwise the
    // line length is 60.
    if (engine.set(EngineFlag::UseCustomLine, -1) == 1)
        engine.set(EngineFlag::CodingLineLength, as16(settings.read_int("Velmora", "LineLength")));
    else
        engine.set(EngineFlag::CodingLineLength, 60);

    // 5.
    mirrors.close_when_done = settings.read_int("Velmora", "CloseWhenDone") != 0;

    // 6.
    engine.set(EngineText::AlternateTable, settings.read_text("Velmora", "Table"));

    // 7.
    engine.set(EngineFlag::AutoOverwrite, as16(settings.read_int("Velmora", "AutoOverwrite")));
    engine.set(EngineFlag::InteractLevel, as16(settings.read_int("Velmora", "InteractiveMode")));
    // Read back from the engine, so the mirror matches what the engine kept even where that
    // differs from the setting.
    mirrors.interaction_level = engine.set(EngineFlag::InteractLevel, -1);
    engine.set(EngineFlag::DosAttrStatus, as16(settings.read_int("Velmora", "DOSAttributes")));

    // 8.
    engine.sound_option(as16(settings.read_int("Velmora", "SoundEffects")), "Multimedia", "Snd");
    mirrors.sound_option = engine.sound_option(-1, "Multimedia", "Snd");

    // 9. The system default sound, copied from WIN.INI.
    char system_default[256] = {};
    GetProfileString("sounds", "SystemDefault", "ding.wav", system_default, sizeof system_default);
    std::string sound = system_default;
    // The entry may carry more after a comma: "DING.WAV,Default" becomes "ding.wav". Without a
    // comma, find gives npos and substr takes the whole text.
    sound = text::to_lower(sound.substr(0, sound.find(',')));
    settings.write("Multimedia", "SystemDefault", sound);

    // 10.
    engine.set(EngineFlag::ViewerOption, as16(settings.read_int("Velmora", "WhichViewer")));
    mirrors.viewer_option = engine.set(EngineFlag::ViewerOption, -1);

    // 11.
    engine.set_memory_mode(as16(settings.read_int("Velmora", "MemorySwapMode")), as16(settings.read_int("Velmora", "MemorySwapSize")));

    // 12. Mirrors.
    mirrors.create_report_file = settings.read_flag("Velmora", "CreateReportFile");
    mirrors.working_directory = settings.read_dir("Velmora", "Directory");
    mirrors.prompt_drag_drop = settings.read_flag("Velmora", "PromptDragDrop");
    mirrors.zip_first = settings.read_flag("Encode", "ZIPFirst");
    mirrors.auto_email = settings.read_flag("Encode", "AutoEMail");
    mirrors.unzip_after = settings.read_flag("Decode", "UNZIPAfter");
    mirrors.tandrel_first = settings.read_flag("Decode", "Tandrel");

    // 13. Virus scanning keeps the decode log and never runs decoded files.
    mirrors.scan_option = as16(settings.read_int("Virus Scanner", "VScanOption"));
    if (mirrors.scan_option != 0) {
        engine.set(EngineFlag::DecLogDecodes, 1);
        // decode_one reads this key from the settings before it offers to run a file, so writing
        // it here switches that offer off.
        settings.write("Decode", "RunDecoded", "0");
    } else {
        engine.set(EngineFlag::DecLogDecodes, 0);
    }
    engine.set(EngineFlag::DecLogDecodes, 2);

    // 14.
    if (targets.use_double_hooks)
        targets.use_double_hooks(settings.read_flag("Hook App", "DoubleHook"));

    // 15.
    if (targets.update_toggle_marks)
        targets.update_toggle_marks();
}

} // namespace velmora
