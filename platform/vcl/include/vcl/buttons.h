// Buttons with a kind that gives caption, modal result and default/cancel.
#pragma once

#include <vcl/stdctrls.h>

namespace vcl {

enum class TBitBtnKind { Custom, OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TWinControl& parent, TBitBtnKind kind = TBitBtnKind::Custom);
    TBitBtnKind Kind() const { return m_kind; }
    // Takes the kind's caption, modal result and default/cancel role.
    void SetKind(TBitBtnKind kind);
    // A Close button closes its form.
    void Click() override;

private:
    TBitBtnKind m_kind { TBitBtnKind::Custom };
};

} // namespace vcl
