// A progress gauge: Progress between MinValue and MaxValue.
#pragma once

#include <vcl/controls.h>

namespace vcl {

enum class TGaugeKind { Text, HorizontalBar, VerticalBar, Pie, Needle };

class TGauge : public TControl {
public:
    explicit TGauge(TWinControl& parent);

    long MinValue() const { return m_min; }
    long MaxValue() const { return m_max; }
    long Progress() const { return m_progress; }
    // The range keeps MinValue < MaxValue; Progress is kept inside it.
    void SetMinValue(long value);
    void SetMaxValue(long value);
    void SetProgress(long value);
    void AddProgress(long value) { SetProgress(m_progress + value); }
    // Whole percent of the range done, 0 to 100.
    int PercentDone() const;
    TGaugeKind Kind() const { return m_kind; }
    void SetKind(TGaugeKind kind) { m_kind = kind; }
    bool ShowText() const { return m_show_text; }
    void SetShowText(bool on) { m_show_text = on; }
    void Paint(gdi::Canvas& canvas) override;

private:
    long m_min { 0 };
    long m_max { 100 };
    long m_progress { 0 };
    TGaugeKind m_kind { TGaugeKind::HorizontalBar };
    bool m_show_text { true };
};

} // namespace vcl
