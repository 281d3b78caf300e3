// The look of the library's own controls: panels with their bevels, group
// boxes and radio groups with their captions, gauges, tab sets.
#include "registry.h"

#include <vcl/extctrls.h>
#include <vcl/gauges.h>
#include <vcl/stdctrls.h>
#include <vcl/tabs.h>

#include <win/canvas.h>

#include <algorithm>

namespace vcl {

namespace {

// The rectangle starts as zeros, so a call that fills in nothing gives an empty area.
RECT client_of(const TControl& control)
{
    RECT r {};
    GetClientRect(control.Handle(), &r);
    return r;
}

gdi::Rgb ink(const TControl& control) { return control.Enabled() ? gdi::colors::black : gdi::colors::shadow; }

// A caption on a frame line, as group boxes show it.
void paint_group_frame(gdi::Canvas& canvas, const TControl& control)
{
    const RECT c = client_of(control);
    const std::string text = control.Caption();
    // An empty caption is measured as "X", so the frame's top line sits at the usual height, half
    // a text line down, with or without a caption.
    const POINT size = canvas.text_size(text.empty() ? "X" : text);
    canvas.frame({ c.left, c.top + size.y / 2, c.right, c.bottom }, gdi::colors::black);
    if (text.empty())
        return;
    // The label starts 8 pixels in and is 4 wider than the text, 2 on each side; its right end
    // stops 4 pixels before the control's edge. Filling it wipes the frame line behind the
    // caption, so the frame has to be drawn first.
    const RECT label { c.left + 8, c.top, std::min<int>(c.right - 4, c.left + 12 + size.x), c.top + size.y };
    canvas.fill(label, gdi::colors::face);
    canvas.text({ label.left + 2, label.top, label.right, label.bottom }, text, ink(control));
}

// Returns the area inside the bevel, one pixel smaller on each side, or the same area for None, so
// that TPanel can draw its inner bevel within the outer one. Raised and lowered differ only in
// swapping the two colours.
RECT bevel(gdi::Canvas& canvas, const RECT& r, TPanelBevel kind)
{
    if (kind == TPanelBevel::None)
        return r;
    const bool raised = kind == TPanelBevel::Raised;
    canvas.bevel(r, raised ? gdi::colors::white : gdi::colors::shadow, raised ? gdi::colors::shadow : gdi::colors::white);
    return { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 };
}

gdi::Align align_of(TAlignment a)
{
    return a == TAlignment::Center ? gdi::Align::Center : a == TAlignment::RightJustify ? gdi::Align::Right : gdi::Align::Left;
}

} // namespace

void TPanel::Paint(gdi::Canvas& canvas)
{
    RECT r = bevel(canvas, client_of(*this), m_bevel_outer);
    r = bevel(canvas, r, m_bevel_inner);
    gdi::TextStyle style;
    style.align = align_of(m_alignment);
    canvas.text({ r.left + 2, r.top, r.right - 2, r.bottom }, Caption(), Enabled() ? m_font_color : gdi::colors::shadow, style);
}

void TGroupBox::Paint(gdi::Canvas& canvas) { paint_group_frame(canvas, *this); }

void TRadioGroup::Paint(gdi::Canvas& canvas) { paint_group_frame(canvas, *this); }

void TGauge::Paint(gdi::Canvas& canvas)
{
    const RECT c = client_of(*this);
    canvas.fill(c, gdi::colors::white);
    canvas.frame(c, gdi::colors::black);
    const RECT inside { c.left + 1, c.top + 1, c.right - 1, c.bottom - 1 };
    const int percent = PercentDone();
    RECT bar = inside;
    // A vertical bar grows up from the bottom: at 40 percent of an inner height of 50 its top is
    // 20 above the bottom. Text gauges get a bar rectangle too, but it is not filled.
    if (m_kind == TGaugeKind::VerticalBar)
        bar.top = inside.bottom - (inside.bottom - inside.top) * percent / 100;
    else
        bar.right = inside.left + (inside.right - inside.left) * percent / 100;
    if (m_kind != TGaugeKind::Text)
        canvas.fill(bar, gdi::colors::gauge_bar);
    if (!m_show_text)
        return;
    gdi::TextStyle style;
    style.align = gdi::Align::Center;
    style.mnemonic = false;
    const std::string text = std::to_string(percent) + "%";
    canvas.text(inside, text, gdi::colors::black, style);
    // The same text is drawn a second time at the same place, limited to the bar, so a digit cut
    // by the bar's edge shows both colours. An empty bar, as at 0 percent, is skipped.
    if (m_kind != TGaugeKind::Text && bar.right > bar.left && bar.bottom > bar.top) {
        // The part of the text over the bar in the bar's contrast.
        canvas.push(0, 0, bar);
        canvas.text(inside, text, gdi::colors::white, style);
        canvas.restore();
    }
}

// Captions are measured with the style they are drawn in, or the tab widths would not fit the
// text. Each tab runs from its own edge to the next one, so m_drawn_edges needs one entry more
// than there are tabs.
void TTabSet::Paint(gdi::Canvas& canvas)
{
    const RECT c = client_of(*this);
    gdi::TextStyle style;
    style.align = gdi::Align::Center;
    style.bold = false;
    std::vector<int> captions;
    for (int i = 0; i < m_tabs->Count(); ++i)
        captions.push_back(canvas.text_size(m_tabs->Get(i), style).x);
    // Clicks find the tabs where they were drawn.
    m_drawn_edges = tab_edges(captions, c.right - c.left);
    canvas.fill({ c.left, c.top, c.right, c.top + 1 }, gdi::colors::black);
    for (int i = 0; i < m_tabs->Count(); ++i) {
        const RECT tab { c.left + m_drawn_edges[i], c.top, c.left + m_drawn_edges[i + 1], c.bottom - 1 };
        const bool chosen = i == m_tab_index;
        // The chosen tab is filled one pixel higher than the others, over the black line along the
        // top, so it looks open to the page above.
        canvas.fill({ tab.left, chosen ? tab.top : tab.top + 1, tab.right, tab.bottom }, chosen ? gdi::colors::white : gdi::colors::face);
        // The frame reaches one pixel past the right edge, where the next tab's frame begins, so
        // neighbours share one line. For the chosen tab the frame's top line falls outside the
        // control.
        canvas.frame({ tab.left, chosen ? tab.top - 1 : tab.top, tab.right + 1, tab.bottom + 1 }, gdi::colors::black);
        canvas.text(tab, m_tabs->Get(i), ink(*this), style);
    }
}

} // namespace vcl
