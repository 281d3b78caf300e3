/*
 * Keeps the check boxes and fields of the Encode page consistent with one another. The whole state
 * lives in an EncodeControls that encode_controls builds from a page and the two public handlers
 * then change in place. The click rules read a box's check as it stands after the click, so the
 * caller has to store the new check first. A change of code type sets what that code allows and
 * then runs the same click rules again, so their order decides which rule has the last word.
 * EncodeRuleHost asks the questions and receives the header type, and the loading flag holds the
 * questions back.
 */
#include <velmora/encode_page_rules.h>

namespace velmora {

namespace {

using B = EncodeBox;

// Clears the check along with the enabled state, so a box that is locked this way cannot carry an
// old choice along.
void uncheck_and_disable(EncodeControls& c, std::initializer_list<EncodeBox> boxes)
{
    for (const EncodeBox box : boxes)
        c[box] = { false, false };
}

// Leaves the check as it was; a box cleared by uncheck_and_disable comes back unchecked.
void enable(EncodeControls& c, std::initializer_list<EncodeBox> boxes)
{
    for (const EncodeBox box : boxes)
        c[box].enabled = true;
}

void select_velmora_names(EncodeControls& c)
{
    c.name_user = false;
    c.names_enabled = false;
}

bool one_file_per_input(EncodeCode code)
{
    return code == EncodeCode::BinHex || code == EncodeCode::Btoa;
}

void headers_clicked(EncodeControls& c, EncodeRuleHost& host, bool loading)
{
    // The host's answer becomes the new check, so a declined question unchecks Headers again.
    // While loading, the stored check stands unasked.
    if (c.checked(B::Headers) && !loading)
        c[B::Headers].checked = host.ask_header_options(static_cast<EncodeCode>(c.code_type));
    // Has to follow the question above, which may have cleared Headers.
    c[B::FileDescription].enabled = c.checked(B::Headers);
    if (!c.checked(B::Headers))
        c[B::FileDescription].checked = false;
}

void embl_clicked(EncodeControls& c)
{
    // EMBL forces the Uue code and locks the code list, the extension and the name choice.
    // SingleFile is left as it is.
    if (c.checked(B::EmblFile)) {
        uncheck_and_disable(c, { B::LineCheckSum, B::FileCheckSum, B::Headers, B::FileDescription, B::DescriptiveName, B::IncludeTable,
                                   B::AllOneFile, B::NumberByExtension });
        c.code_type = static_cast<std::int16_t>(EncodeCode::Uue);
        c.code_type_enabled = false;
        c.extension_enabled = false;
        select_velmora_names(c);
        return;
    }
    // Unchecking EMBL opens the controls again but does not bring back the checks or the code type
    // it replaced.
    enable(c, { B::LineCheckSum, B::FileCheckSum, B::Headers });
    c[B::FileDescription].enabled = c.checked(B::Headers);
    enable(c, { B::DescriptiveName, B::IncludeTable, B::AllOneFile });
    c[B::NumberByExtension].enabled = !c.checked(B::SingleFile);
    c.code_type_enabled = true;
    c.extension_enabled = true;
    c.names_enabled = true;
}

void single_file_clicked(EncodeControls& c)
{
    if (c.checked(B::SingleFile)) {
        uncheck_and_disable(c, { B::NumberByExtension });
        c.bytes_per_file_enabled = false;
        return;
    }
    // EMBL blocks numbering but not the size field: with EMBL checked and AllOneFile clear, the
    // size field opens while NumberByExtension stays locked.
    if (!c.checked(B::EmblFile) && !c.checked(B::AllOneFile))
        c[B::NumberByExtension].enabled = true;
    if (!c.checked(B::AllOneFile))
        c.bytes_per_file_enabled = true;
}

void all_one_file_clicked(EncodeControls& c)
{
    if (c.checked(B::AllOneFile)) {
        // For BinHex and Btoa the SingleFile check was forced on by the code type, so it stays
        // checked here and is only locked.
        if (!one_file_per_input(static_cast<EncodeCode>(c.code_type)))
            c[B::SingleFile].checked = false;
        c[B::SingleFile].enabled = false;
        uncheck_and_disable(c, { B::NumberByExtension });
        c.bytes_per_file_enabled = false;
        select_velmora_names(c);
        return;
    }
    // A SingleFile that is still checked was forced by the code type, so it stays locked and
    // numbering and size stay closed; just the name choice opens.
    if (!c.checked(B::SingleFile)) {
        enable(c, { B::SingleFile, B::NumberByExtension });
        c.bytes_per_file_enabled = true;
    }
    c.names_enabled = true;
}

void number_by_extension_clicked(EncodeControls& c)
{
    // Numbers take the place of the extension, so the extension field is locked as long as this
    // box is checked.
    if (c.checked(B::NumberByExtension)) {
        uncheck_and_disable(c, { B::SingleFile, B::AllOneFile });
        c.extension_enabled = false;
        return;
    }
    enable(c, { B::SingleFile, B::AllOneFile });
    c.extension_enabled = true;
}

// Runs the full Headers rule, so a new code type with Headers checked asks for the header options
// again unless the page is loading.
void headers_step(EncodeControls& c, EncodeRuleHost& host, bool loading)
{
    c[B::Headers].enabled = true;
    headers_clicked(c, host, loading);
    c[B::DescriptiveName].enabled = true;
}

// AllOneFile goes second so that it has the last word. If it is checked under Base64, it clears
// and locks the SingleFile box that the caller has just enabled.
void single_file_step(EncodeControls& c)
{
    single_file_clicked(c);
    c[B::AllOneFile].enabled = true;
    all_one_file_clicked(c);
}

} // namespace

EncodeControls encode_controls(const EncodePage& page)
{
    EncodeControls c;
    // The values are copied by position, so this list has to keep the order of the boxes in
    // EncodeControls.
    const bool values[kEncodeBoxes] = { page.line_checksum, page.file_checksum, page.headers, page.file_description, page.descriptive_name,
        page.include_table, page.embl_file, page.single_file, page.all_one_file, page.number_by_extension, page.zip_first, page.auto_email };
    for (std::size_t i = 0; i < kEncodeBoxes; ++i)
        c.boxes[i].checked = values[i];
    c[B::FileDescription].enabled = page.headers;
    c.code_type = page.code_type;
    c.name_user = page.name_user;
    return c;
}

void encode_box_clicked(EncodeControls& c, EncodeBox box, EncodeRuleHost& host, bool loading)
{
    switch (box) {
    case B::Headers: headers_clicked(c, host, loading); break;
    case B::EmblFile: embl_clicked(c); break;
    case B::SingleFile: single_file_clicked(c); break;
    case B::AllOneFile: all_one_file_clicked(c); break;
    case B::NumberByExtension: number_by_extension_clicked(c); break;
    default: break;
    }
}

void encode_code_type_changed(EncodeControls& c, EncodeRuleHost& host, bool loading)
{
    const auto code = static_cast<EncodeCode>(c.code_type);
    switch (code) {
    case EncodeCode::Base64:
    case EncodeCode::BinHex:
    case EncodeCode::Btoa:
        // The checksum boxes are locked but keep their checks, so the choice is still there when a
        // code that allows them is picked again.
        c[B::LineCheckSum].enabled = false;
        c[B::FileCheckSum].enabled = false;
        host.set_header_type(code == EncodeCode::Btoa ? 0 : 1);
        headers_step(c, host, loading);
        c[B::IncludeTable] = { false, false };
        uncheck_and_disable(c, { B::EmblFile });
        // BinHex and btoa make one file per input.
        c[B::SingleFile] = one_file_per_input(code) ? BoxState { true, false } : BoxState { c.checked(B::SingleFile), true };
        single_file_step(c);
        break;
    case EncodeCode::Boo:
        c[B::LineCheckSum].enabled = false;
        c[B::FileCheckSum].enabled = false;
        uncheck_and_disable(c, { B::Headers, B::FileDescription, B::DescriptiveName });
        c[B::IncludeTable].enabled = false;
        uncheck_and_disable(c, { B::EmblFile });
        // SingleFile is forced on before its click rule runs, so that the rule closes numbering
        // and the size field.
        c[B::SingleFile] = { true, false };
        single_file_clicked(c);
        uncheck_and_disable(c, { B::AllOneFile });
        // Opens the name choice again, which an earlier EMBL or AllOneFile check may have locked.
        c.names_enabled = true;
        break;
    default:
        // Without a code table the choice falls back to Uue. This must come before headers_step,
        // because the header question passes on c.code_type. While loading, User is kept without a
        // check.
        if (code == EncodeCode::User && !loading && !host.has_code_table()) {
            host.tell_no_code_table();
            c.code_type = static_cast<std::int16_t>(EncodeCode::Uue);
        }
        enable(c, { B::LineCheckSum, B::FileCheckSum });
        host.set_header_type(0);
        headers_step(c, host, loading);
        enable(c, { B::IncludeTable, B::EmblFile, B::SingleFile });
        single_file_step(c);
        // EMBL goes last because the steps above have just enabled boxes that it must lock again.
        if (c.checked(B::EmblFile))
            embl_clicked(c);
        break;
    }
}

} // namespace velmora
