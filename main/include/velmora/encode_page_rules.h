// The Encode page's rules between its check boxes and its code type: they
// keep impossible combinations out of the settings (EMBL files are plain UU
// files, BinHex and btoa make one file per input, BOO has no headers).
//
// The rules act on the page's controls as plain values; the page shows the
// result. A rule that changes a box does not run that box's rule: a rule
// that needs another one calls it.
#pragma once

#include <velmora/configuration.h>

#include <array>
#include <cstdint>

namespace velmora {

enum class EncodeBox : std::uint8_t {
    LineCheckSum,
    FileCheckSum,
    Headers,
    FileDescription,
    DescriptiveName,
    IncludeTable,
    EmblFile,
    SingleFile,
    AllOneFile,
    NumberByExtension,
    ZipFirst,
    AutoEMail,
};
inline constexpr std::size_t kEncodeBoxes = 12;

struct BoxState {
    bool checked { false };
    bool enabled { true };
};

// What the rules check, uncheck, enable and disable on the page.
struct EncodeControls {
    std::array<BoxState, kEncodeBoxes> boxes {};
    std::int16_t code_type { 0 };
    bool code_type_enabled { true }; // the code type's label and list
    bool extension_enabled { true }; // the extension's label and field
    bool bytes_per_file_enabled { true }; // the bytes-per-file label and field
    bool name_user { false }; // "User select", else "Velmora select"
    bool names_enabled { true };

    BoxState& operator[](EncodeBox box) { return boxes[static_cast<std::size_t>(box)]; }
    const BoxState& operator[](EncodeBox box) const { return boxes[static_cast<std::size_t>(box)]; }
    bool checked(EncodeBox box) const { return (*this)[box].checked; }
};

// The controls as a loaded page shows them, before the code-type rule runs.
EncodeControls encode_controls(const EncodePage& page);

// What the rules need around the page.
class EncodeRuleHost {
public:
    virtual ~EncodeRuleHost() = default;
    // The header dialog of the code type (BinHex, btoa, or the header type
    // of the others); true when it was closed with OK.
    virtual bool ask_header_options(EncodeCode code) = 0;
    // Sets the engine's header type at once (0 Velmora standard, 1 MIME).
    virtual void set_header_type(std::int16_t type) = 0;
    // The engine holds a user code table of 64 characters.
    virtual bool has_code_table() = 0;
    // "You must first create a valid code table!"
    virtual void tell_no_code_table() = 0;
};

// A click on a box (its new state is in the controls). While loading, the
// headers rule opens no dialog.
void encode_box_clicked(EncodeControls& controls, EncodeBox box, EncodeRuleHost& host, bool loading);
// The code type chosen (in controls.code_type); also run once when the page
// is loaded and after Defaults.
void encode_code_type_changed(EncodeControls& controls, EncodeRuleHost& host, bool loading);

} // namespace velmora
