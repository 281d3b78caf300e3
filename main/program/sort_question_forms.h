// The main program's side of the sort question: TNAME_PART asks for the
// file name and part number of a header line the file sorter could not
// read, TIGNOREPT for how many of its characters mark lines to ignore.
#pragma once

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <cstdint>
#include <string>

namespace velmora {

// The ignore length as typed: a whole number from 1 to 80, else nothing.
std::optional<int> ignore_length(const std::string& typed);

class TIGNOREPT : public vcl::TForm {
public:
    TIGNOREPT(HWND owner, std::string line);
    const std::string& Length() const { return m_length; }

private:
    void FormShow(vcl::TObject& sender);
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);
    void id_NumCharChange(vcl::TObject& sender);

    HWND m_owner { 0 };
    std::string m_line;
    std::string m_length;
    vcl::TLabel& Prompt = vcl::Make<vcl::TLabel>(*this, "Prompt");
    vcl::TEdit& id_IB_Line = vcl::Make<vcl::TEdit>(*this, "id_IB_Line");
    vcl::TLabel& NumCharLabel = vcl::Make<vcl::TLabel>(*this, "NumCharLabel");
    vcl::TEdit& id_NumChar = vcl::Make<vcl::TEdit>(*this, "id_NumChar");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

class TNAME_PART : public vcl::TForm {
public:
    TNAME_PART(HWND owner, std::string line);

    // What the form's close left: the result (1 name and part, 5 ignore,
    // 2 cancelled) and the texts that go with it.
    std::uint16_t Result() const { return m_result; }
    const std::string& Name() const { return m_name; }
    const std::string& Part() const { return m_part; }

private:
    void FormShow(vcl::TObject& sender);
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);
    void HaveNameAndPart(vcl::TObject& sender);
    bool AskIgnoreLength();

    HWND m_owner { 0 };
    std::string m_line;
    std::uint16_t m_result { 2 };
    std::string m_name;
    std::string m_part;
    vcl::TLabel& Prompt = vcl::Make<vcl::TLabel>(*this, "Prompt");
    vcl::TEdit& id_B_Line = vcl::Make<vcl::TEdit>(*this, "id_B_Line");
    vcl::TLabel& NameLabel = vcl::Make<vcl::TLabel>(*this, "NameLabel");
    vcl::TEdit& id_Name = vcl::Make<vcl::TEdit>(*this, "id_Name");
    vcl::TLabel& NumberLabel = vcl::Make<vcl::TLabel>(*this, "NumberLabel");
    vcl::TEdit& id_Number = vcl::Make<vcl::TEdit>(*this, "id_Number");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& IgnoreBtn = vcl::Make<vcl::TButton>(*this, "IgnoreBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

// WM_SORTQUESTION from the file sorter: the question block's handle and the
// sorter's task. The form is shown when the block is one, and the answer
// message goes back to the task whatever happens.
void AnswerSortQuestion(HWND main_window, WPARAM block, LPARAM task);

} // namespace velmora
