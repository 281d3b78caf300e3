// RegisterRoutine and the calls of registered routines: the arguments are
// converted by the routine's format and the export is called through a
// function type that matches it exactly.
#include "routines.h"

#include <text/ascii.h>

#include <cstdint>
#include <variant>

namespace apps::winhelp {

namespace {

// Bounds both the formats register_routine accepts and the depth to which call_routine is
// instantiated.
constexpr std::size_t kMostArguments = 3;

using Value = std::variant<std::uint16_t, std::uint32_t, const char*>;

// Turns the run-time format into a compile-time signature. Each step reads one letter and adds an
// argument of its type to Done; when the letters run out, proc is cast to that signature and
// called. For "uuS" Done ends as uint16_t, uint16_t, const char*. std::get throws if a value does
// not have its letter's type, so values must come from value_of with the same letters.
template <class R, class... Done>
std::optional<LONG> call_routine(FARPROC proc, const std::string& kinds, std::size_t at, const std::vector<Value>& values, Done... done)
{
    if (at == kinds.size()) {
        auto typed = reinterpret_cast<R (*)(Done...)>(proc);
        if constexpr (std::is_void_v<R>) {
            typed(done...);
            return 0;
        } else {
            return static_cast<LONG>(typed(done...));
        }
    }
    // Without this compile-time limit the template would instantiate itself without end.
    if constexpr (sizeof...(Done) < kMostArguments) {
        switch (kinds[at]) {
        case 'u':
            return call_routine<R>(proc, kinds, at + 1, values, done..., std::get<std::uint16_t>(values[at]));
        case 'U':
            return call_routine<R>(proc, kinds, at + 1, values, done..., std::get<std::uint32_t>(values[at]));
        case 'S':
            return call_routine<R>(proc, kinds, at + 1, values, done..., std::get<const char*>(values[at]));
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Signed and unsigned letters share their width.
char width_of(char kind)
{
    // Maps a format letter to the one the rest of the code uses, so only u, U, S and v need
    // handling later. 0 marks an unknown letter.
    switch (kind) {
    case 'u':
    case 'i': return 'u';
    case 'U':
    case 'I': return 'U';
    case 'S':
    case 's': return 'S';
    case 'v': return 'v';
    default: return 0;
    }
}

// Converts one argument to the exact type its letter calls for, or fails when the two do not fit.
// String values point into the argument or the context, so both must outlive the call.
std::optional<Value> value_of(const MacroArgument& argument, char kind, const MacroContext& context)
{
    using Kind = MacroArgument::Kind;
    if (kind == 'S') {
        if (argument.kind == Kind::String)
            return Value { argument.text.c_str() };
        if (argument.kind == Kind::Name && text::same_text(argument.text, "qchPath"))
            return Value { context.help_file.c_str() };
        return std::nullopt;
    }
    long number = argument.number;
    if (argument.kind == Kind::Name) {
        if (!text::same_text(argument.text, "hwndApp") && !text::same_text(argument.text, "hwndContext"))
            return std::nullopt;
        number = context.viewer;
    } else if (argument.kind != Kind::Number) {
        return std::nullopt;
    }
    // Numbers are cut to the width without a range check: -1 becomes 65535 for 'u', and 70000
    // becomes 4464.
    if (kind == 'u')
        return Value { static_cast<std::uint16_t>(number) };
    return Value { static_cast<std::uint32_t>(number) };
}

} // namespace

// Balances the successful LoadLibrary calls one for one; a library named by two registrations is
// in the list twice and is freed twice.
Routines::~Routines()
{
    for (const HINSTANCE library : m_libraries)
        FreeLibrary(library);
}

std::optional<LONG> Routines::register_routine(const MacroCall& call)
{
    if (call.arguments.size() != 3)
        return std::nullopt;
    for (const auto& argument : call.arguments)
        if (argument.kind != MacroArgument::Kind::String)
            return std::nullopt;
    const std::string& format = call.arguments[2].text;
    Routine routine;
    routine.name = call.arguments[1].text;
    const auto equals = format.find('=');
    // A format without '=' lists arguments only: "u" is a routine with one 16-bit argument and no
    // result, while "u=uuS" splits into "u" and "uuS".
    const std::string result = equals == std::string::npos ? "v" : format.substr(0, equals);
    const std::string arguments = equals == std::string::npos ? format : format.substr(equals + 1);
    if (result.size() != 1 || !width_of(result[0]) || arguments.size() > kMostArguments)
        return std::nullopt;
    routine.result = width_of(result[0]);
    for (const char kind : arguments) {
        const char width = width_of(kind);
        // 'v' has meaning only as a result, so it is refused among the arguments.
        if (!width || width == 'v')
            return std::nullopt;
        routine.arguments += width;
    }
    const HINSTANCE library = LoadLibrary(call.arguments[0].text.c_str());
    // LoadLibrary reports failure as a value below HINSTANCE_ERROR, not as zero alone.
    if (library < HINSTANCE_ERROR)
        return std::nullopt;
    // Noted before the export is looked up, so the library is still freed when the export turns
    // out to be missing.
    m_libraries.push_back(library);
    routine.proc = GetProcAddress(library, routine.name.c_str());
    if (!routine.proc)
        return std::nullopt;
    // The old routine of that name goes only once the new one is complete, so a failed
    // registration leaves it usable.
    std::erase_if(m_routines, [&](const Routine& r) { return text::same_text(r.name, routine.name); });
    m_routines.push_back(std::move(routine));
    return 1;
}

std::optional<LONG> Routines::run(const MacroCall& call, const MacroContext& context)
{
    // Tested before the registered routines, so an export with one of these names cannot replace
    // the built-in macro.
    if (text::same_text(call.name, "RegisterRoutine") || text::same_text(call.name, "RR"))
        return register_routine(call);
    for (const auto& routine : m_routines) {
        if (!text::same_text(routine.name, call.name))
            continue;
        if (call.arguments.size() != routine.arguments.size())
            return std::nullopt;
        // The arguments are all converted before the call, so one bad argument means the routine
        // is not entered at all.
        std::vector<Value> values;
        for (std::size_t i = 0; i < call.arguments.size(); ++i) {
            auto value = value_of(call.arguments[i], routine.arguments[i], context);
            if (!value)
                return std::nullopt;
            values.push_back(*value);
        }
        switch (routine.result) {
        case 'u': return call_routine<std::int16_t>(routine.proc, routine.arguments, 0, values);
        case 'U': return call_routine<std::int32_t>(routine.proc, routine.arguments, 0, values);
        default: return call_routine<void>(routine.proc, routine.arguments, 0, values);
        }
    }
    return std::nullopt;
}

} // namespace apps::winhelp
