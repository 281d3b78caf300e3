/*
 * Holds the table of known settings, with section, key, kind and default text, and the lookup that
 * finds an entry in it. The readers in SettingsFile ask find_setting for a default whenever their
 * caller gives none, so changing a default here changes what those reads return while the key is
 * missing from the file. The table is built once and then only read. Defaults are kept as text for
 * every kind, and number readers convert them on use.
 */
#include <text/ascii.h>
#include <velmora/settings.h>

#include <algorithm>

namespace velmora {

namespace {

// Marks on/off settings. Their defaults are "0" or "1", apart from the "-1" of Warnings and a few
// null ones. A null default is read as 0, so such a flag is off when the key is missing and the
// caller gives no fallback.
constexpr auto F = ValueKind::Flag;
// Marks settings read as numbers. The default must be plain digits, with a minus sign if needed,
// because the conversion stops at the first other character: "60000" gives 60000, but " 60" with a
// leading blank would give 0.
constexpr auto N = ValueKind::Number;
// Marks settings used as text, including some made only of digits. StartTime's "000000" and Mode's
// "644" belong here: as a number the first would become 0, and writing it back would lose the
// leading zeros.
constexpr auto T = ValueKind::Text;
// Marks directories. Their defaults are all null because the right folder depends on the
// installation. SettingsFile::read_dir fills in the home directory itself and does not look at
// this table, while a plain read_text without a fallback gives an empty string for a missing one.
constexpr auto D = ValueKind::Directory;

} // namespace

// Gives the table by reference, without a copy. The vector is a local static, so it is built on
// the first call and stays in place until the program ends; pointers to its entries, such as those
// find_setting returns, can be kept that long. It is const, so no caller can add an entry at run
// time and move the others.
const std::vector<SettingKey>& settings_keys()
{
    // A null default means that the table has no value to offer: the caller must bring a fallback
    // or accept an empty string or 0. An empty string says that the setting starts out blank. Both
    // look the same through the readers of SettingsFile, and only code that looks at default_value
    // itself can tell them apart. Names with %d are patterns for numbered keys. Nothing here
    // expands them, so a lookup of "AppName3" does not reach the "AppName%d" entry.
    static const std::vector<SettingKey> keys = {
        // [Velmora]
        { "Velmora", "Directory", D, nullptr },
        { "Velmora", "ActiveDirectory", D, nullptr },
        { "Velmora", "HomeDirectory", D, nullptr },
        { "Velmora", "TempDirectory", D, nullptr },
        { "Velmora", "VelmoraINI", T, "" },
        { "Velmora", "Version", T, "" },
        { "Velmora", "Warnings", F, "-1" }, // start-up tells a missing key by -1 and writes 1
        { "Velmora", "LastActivePage", N, "0" },
        { "Velmora", "StartAsIcon", F, "0" },
        { "Velmora", "WhereX", N, "0" },
        { "Velmora", "WhereY", N, "0" },
        { "Velmora", "AlwaysOnTop", N, "0" },
        { "Velmora", "CloseWhenDone", N, "0" },
        { "Velmora", "DDAction", N, "2" },
        { "Velmora", "PromptDragDrop", F, "0" },
        { "Velmora", "CreateReportFile", F, "1" },
        { "Velmora", "AutoOverwrite", F, "0" },
        { "Velmora", "InteractiveMode", N, "0" },
        { "Velmora", "DOSAttributes", F, "0" },
        { "Velmora", "SoundEffects", N, "1" },
        { "Velmora", "WhichViewer", N, "0" },
        { "Velmora", "Viewer", T, nullptr }, // Windows directory + "notepad.exe"
        { "Velmora", "MemorySwapMode", F, "0" },
        { "Velmora", "MemorySwapSize", N, "256" },
        { "Velmora", "CustomLine", F, "0" },
        { "Velmora", "LineLength", N, "60" },
        { "Velmora", "Table", T, kDefaultUserTable },
        { "Velmora", "EncodeReport", T, "" },
        { "Velmora", "DecodeReport", T, "" },
        { "Velmora", "DeleteRPT", F, "1" },
        { "Velmora", "CleanEncode", F, "0" },
        { "Velmora", "CleanDecode", F, "0" },
        { "Velmora", "CleanTemp", F, "0" },
        { "Velmora", "CleanZUZ", F, "0" },
        { "Velmora", "CleanClipboard", F, "0" },
        // [Encode]
        { "Encode", "Extension", T, "Default" },
        { "Encode", "Directory", D, nullptr },
        { "Encode", "Headers", F, "1" },
        { "Encode", "HeaderType", N, "0" },
        { "Encode", "SingleFile", F, "1" },
        { "Encode", "AllOneFile", F, "0" },
        { "Encode", "LineCheckSum", F, "0" },
        { "Encode", "FileCheckSum", F, "1" },
        { "Encode", "SetNameFirst", N, "0" },
        { "Encode", "BytesPerFile", N, "60000" },
        { "Encode", "IncludeTable", F, "0" },
        { "Encode", "EMBLFile", F, "0" },
        { "Encode", "CodeType", N, "0" },
        { "Encode", "GuessContentType", F, "0" },
        { "Encode", "FileType", N, "0" },
        { "Encode", "DirOption", N, "0" },
        { "Encode", "CustomMode", F, "0" },
        { "Encode", "Mode", T, "644" },
        { "Encode", "DescriptiveName", F, "0" },
        { "Encode", "FileDescription", F, "0" },
        { "Encode", "NumberByExtension", F, "0" },
        { "Encode", "BinHexHeader", N, "0" },
        { "Encode", "BTOAVersion", N, "1" },
        { "Encode", "ZIPFirst", F, "0" },
        { "Encode", "AutoEMail", F, "0" },
        // [Decode]
        { "Decode", "TempDirOn", F, "0" },
        { "Decode", "Directory", D, nullptr },
        { "Decode", "SetNameFirst", F, "0" },
        { "Decode", "CodeType", N, "7" },
        { "Decode", "BASE64Method", N, "0" },
        { "Decode", "DirOption", N, "0" },
        { "Decode", "ForceExtSort", F, "0" },
        { "Decode", "DecExtNum", N, "0" },
        { "Decode", "Ext%d", T, ".UUE" },
        { "Decode", "UNZIPAfter", F, "0" },
        { "Decode", "Tandrel", F, "0" },
        { "Decode", "RunDecoded", F, "0" },
        { "Decode", "CharReplace", N, "0" },
        { "Decode", "ShortThreshold", N, "10" },
        // [Tandrel]
        { "Tandrel", "UseHeaders", F, "0" },
        { "Tandrel", "FilterHTML", F, "0" },
        { "Tandrel", "Silent", F, "0" },
        { "Tandrel", "HeaderBegin", T, "Subject" },
        { "Tandrel", "HeaderEnd", T, "END" },
        { "Tandrel", "SwitchFLeft", F, "0" },
        { "Tandrel", "SwitchLoop", F, "0" },
        { "Tandrel", "FlushChars", N, "0" },
        { "Tandrel", "EndLoop", F, nullptr }, // the companion's own
        // [ZIP/UNZIP]
        { "ZIP/UNZIP", "ZipPath", T, "zip" },
        { "ZIP/UNZIP", "ZipParam", T, "" },
        { "ZIP/UNZIP", "UnZipPath", T, "unzip" },
        { "ZIP/UNZIP", "UnZipParam", T, "" },
        { "ZIP/UNZIP", "ZipExt", T, ".ZIP" },
        { "ZIP/UNZIP", "SetUnZipDir", N, "0" },
        { "ZIP/UNZIP", "UnZipDir", D, nullptr },
        { "ZIP/UNZIP", "ZipShow", N, "1" },
        { "ZIP/UNZIP", "ParamOverride", T, "-o" },
        // [Hook App]
        { "Hook App", "AppName", T, "" },
        { "Hook App", "AppPath", T, "" },
        { "Hook App", "ExactMatch", F, "0" },
        { "Hook App", "AskApp", F, "0" },
        { "Hook App", "AutoHook", F, "0" },
        { "Hook App", "CreateWindowList", F, "0" },
        { "Hook App", "SkipFirstWindow", F, "0" },
        { "Hook App", "DoubleHook", F, "0" },
        { "Hook App", "FMExtension", F, "0" },
        { "Hook App", "FloatingMenu", F, "0" },
        { "Hook App", "HideHook", F, "1" },
        { "Hook App", "HookRange", N, "0" },
        { "Hook App", "Delay", N, "1" },
        { "Hook App", "AppName%d", T, nullptr }, // hook profiles, numbered from 1
        { "Hook App", "AppPath%d", T, nullptr },
        { "Hook App", "AppProfile%d", T, nullptr },
        { "Hook App", "ExcludeNameNum", N, "0" },
        { "Hook App", "ExcludeName%d", T, nullptr },
        { "Hook App", "ExcludePathNum", N, "0" },
        { "Hook App", "ExcludePath%d", T, nullptr },
        { "Hook App", "velmora.exe", T, "velmora.exe" },
        { "Hook App", "Velmora_Engine_Extension", T, "vmefmext.dll" },
        { "Hook App", "AutoScript", F, "0" },
        { "Hook App", "HookScriptData", T, nullptr }, // written by the engine
        { "Hook App", "ProcessWinMessage", N, "10" },
        // [TCP/IP], with the notebook's defaults
        { "TCP/IP", "SMTPServer", T, "mail" },
        { "TCP/IP", "SMTPPort", T, "25" },
        { "TCP/IP", "NNTPServer", T, "news" },
        { "TCP/IP", "NNTPPort", T, "119" },
        { "TCP/IP", "TimeOut(sec)", N, "120" },
        { "TCP/IP", "BreatheTime(msec)", N, "0" },
        { "TCP/IP", "BlockMode", F, "0" },
        { "TCP/IP", "TransferBlock", N, "1024" },
        { "TCP/IP", "StartTime", T, "000000" },
        { "TCP/IP", "StopTime", T, "000000" },
        { "TCP/IP", "Delay(secs)", N, "60" },
        { "TCP/IP", "Spool(mins)", N, "15" },
        { "TCP/IP", "Queue", N, "1" },
        { "TCP/IP", "Warn(hrs)", N, "4" },
        { "TCP/IP", "Fail(days)", N, "5" },
        // [E-Mail/Post]
        { "E-Mail/Post", "YourName", T, "Velmora User" },
        { "E-Mail/Post", "ReturnAddress", T, "" },
        { "E-Mail/Post", "Organization", T, "FOOBAR Inc." },
        { "E-Mail/Post", "ReplyTo", T, "" },
        { "E-Mail/Post", "PartsSubject", T, "Encoded Document: \\f (\\p/\\t)" },
        { "E-Mail/Post", "MultiSubject", T, "This Message Contains Multiple Encoded Documents" },
        { "E-Mail/Post", "TimeZone", T, "EST" },
        { "E-Mail/Post", "SpoolDir", D, nullptr },
        // The daemon's own keys, with the daemon's defaults.
        { "E-Mail/Post", "LogFile", T, nullptr },
        { "E-Mail/Post", "TraceWindow", F, nullptr },
        { "E-Mail/Post", "ActiveSession", F, nullptr },
        { "E-Mail/Post", "MailInProgress", F, nullptr },
        { "E-Mail/Post", "SocketErrors", N, nullptr },
        { "E-Mail/Post", "AddressBook", T, nullptr },
        // [Upgrade]: the auto-responders the upgrade request form mails, in
        // a reserved domain until their real addresses are set
        { "Upgrade", "SoftwareRequestTo", T, "softreq@tavrek.example" },
        { "Upgrade", "HelpFileRequestTo", T, "helpreq@tavrek.example" },
        { "Upgrade", "InformationRequestTo", T, "inforeq@tavrek.example" },
        { "Upgrade", "MakerRequestTo", T, "tvrekreq@tavrek.example" },
        // [Virus Scanner]
        { "Virus Scanner", "VScanEXE", T, "z:\\usr\\bin\\clamscan" },
        { "Virus Scanner", "VScanOption", N, "0" },
        { "Virus Scanner", "ScanReport", T, nullptr }, // the decode report the scanner link writes into
        // [Multimedia]
        { "Multimedia", "Snd%d", T, "" },
        { "Multimedia", "SystemDefault", T, "" },
        // [Join/Split], the file tools' own
        { "Join/Split", "LastActivePage", N, "0" },
        { "Join/Split", "SplitBackup", F, "0" },
        { "Join/Split", "BackupExt", T, ".BAK" },
        { "Join/Split", "SplitOption", N, "0" },
        { "Join/Split", "BOOQuickFix", N, "0" },
        { "Join/Split", "OverwriteSplit", F, "0" },
        // [HelpFile]
        { "HelpFile", "Directory", D, nullptr },
    };
    return keys;
}

// Looks an entry up by section and key together, since the key alone is not unique: CodeType is
// "0" under Encode and "7" under Decode, and Directory appears in several sections. The result
// points into the static table, so the caller must not free it.
const SettingKey* find_setting(std::string_view section, std::string_view key)
{
    // The table is searched from the top and the first match wins, so a second entry with the same
    // section and key would never be found. Each lookup walks the list, which needs no sorting, so
    // new entries can go next to their section.
    for (const auto& entry : settings_keys())
        if (text::same_text(entry.section, section) && text::same_text(entry.key, key))
            return &entry;
    // Null means the pair is not in the table. Callers have to test for it, as table_default does
    // before it reads default_value.
    return nullptr;
}

} // namespace velmora
