// Parsing and matching the answer script.
#include "user_service.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace win {

namespace {

// Drops every ampersand, a doubled one included, so "E&xit" becomes "Exit". take_popup puts both
// the script's text and the menu's text through it, so an entry matches with or without the
// mnemonic marks.
std::string strip_ampersands(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '&')
            out += c;
    return out;
}

// Splits a line into words; a word is bare or "quoted" (with \" \\ \n),
// and key=value pairs keep the value's quoting rules.
bool split(const std::string& line, std::vector<std::pair<std::string, std::string>>& words, std::string& error)
{
    std::size_t i = 0;
    // Reads from i and leaves i just past the value. Quotes count only when they open the value;
    // in a bare value quotes and backslashes are ordinary characters. Inside quotes \n and \t
    // become newline and tab, and any other escaped character stands for itself, so a quoted
    // C:\temp would read as C:, a tab and emp unless the backslash is doubled.
    auto read_value = [&](std::string& out) -> bool {
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    out += line[i] == 'n' ? '\n' : (line[i] == 't' ? '\t' : line[i]);
                } else {
                    out += line[i];
                }
                ++i;
            }
            if (i >= line.size()) {
                error = "unterminated quote";
                return false;
            }
            ++i;
            return true;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            out += line[i++];
        return true;
    };
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string key;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '=')
            key += line[i++];
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (!read_value(value))
                return false;
        }
        words.emplace_back(key, value);
    }
    return true;
}

} // namespace

// Turns each line that is neither blank nor a comment into one entry, kept in file order because
// the take_ functions search in that order. The first bad line rejects the whole script, so a
// caller never gets part of one.
std::optional<AnswerScript> AnswerScript::parse(const std::string& text, std::string* error)
{
    AnswerScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures the line counter by reference, so the message names the line being read when it is
    // called. The error pointer may be null.
    auto fail = [&](const std::string& why) -> std::optional<AnswerScript> {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF line in place, and load_file reads in
        // binary mode, so it is removed here before it can end up in a value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a # that is the first visible character starts a comment; later in a line it is
        // read as part of a word.
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::pair<std::string, std::string>> words;
        std::string why;
        if (!split(line, words, why))
            return fail(why);
        Entry entry;
        entry.line = number;
        const std::string kind = text::to_upper(words.front().first);
        if (kind == "BOX")
            entry.kind = Entry::Kind::Box;
        else if (kind == "FORM" || kind == "DIALOG")
            entry.kind = Entry::Kind::Form;
        else if (kind == "POPUP")
            entry.kind = Entry::Kind::Popup;
        else
            return fail("unknown entry \"" + words.front().first + "\" (box, form or popup)");
        for (std::size_t k = 1; k < words.size(); ++k) {
            const auto& [key, value] = words[k];
            const std::string lkey = text::to_upper(key);
            if (lkey == "CAPTION")
                entry.caption = value;
            else if (lkey == "TEXT")
                entry.text = value;
            else if (lkey == "NAME")
                entry.name = value;
            else if (lkey == "ANSWER" || lkey == "BUTTON")
                entry.answer = value;
            else if (lkey == "TIMES") {
                // A star stores -1, which consume never counts down, so the entry stays usable for
                // good. A number has to fill the whole value and be at least 1: "3" passes, while
                // "3x", "0" and an empty value are refused.
                if (value == "*")
                    entry.uses_left = -1;
                else {
                    char* end = nullptr;
                    const long n = std::strtol(value.c_str(), &end, 10);
                    if (value.empty() || *end != '\0' || n < 1)
                        return fail("times wants a count or *");
                    entry.uses_left = static_cast<int>(n);
                }
            } else if (lkey.rfind("FIELD.", 0) == 0 && key.size() > 6)
                entry.fields[key.substr(6)] = value;
            else
                return fail("unknown key \"" + key + "\"");
        }
        if (entry.kind == Entry::Kind::Box && entry.answer.empty())
            return fail("a box entry needs answer=");
        // take_form skips conditions that are empty, so an entry with neither of them would answer
        // every form.
        if (entry.kind == Entry::Kind::Form && entry.name.empty() && entry.caption.empty())
            return fail("a form entry needs name= or caption=");
        // An answer alone is enough here, because take_popup looks for the answer when the text is
        // empty.
        if (entry.kind == Entry::Kind::Popup && entry.text.empty() && entry.answer.empty())
            return fail("a popup entry needs text=");
        script.m_entries.push_back(std::move(entry));
    }
    return script;
}

std::optional<AnswerScript> AnswerScript::load_file(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    auto script = parse(text.str(), &why);
    if (!script && error)
        *error = path + ": " + why;
    return script;
}

namespace {

// Uses up one turn of the entry in the script and returns a copy, so later changes to the script
// do not reach the caller's entry. The copy's uses_left is already the lowered count.
std::optional<AnswerScript::Entry> consume(AnswerScript::Entry& e)
{
    if (e.uses_left == 0)
        return std::nullopt;
    if (e.uses_left > 0)
        --e.uses_left;
    return e;
}

} // namespace

// The first entry in file order that fits wins, and only that one loses a use. An empty caption or
// text condition fits anything, so a general box entry belongs after the specific ones; placed
// first, it would hide them until its uses ran out.
std::optional<AnswerScript::Entry> AnswerScript::take_box(const std::string& caption, const std::string& text)
{
    for (auto& e : m_entries) {
        if (e.kind != Entry::Kind::Box || e.uses_left == 0)
            continue;
        if (!e.caption.empty() && !text::contains_text(caption, e.caption))
            continue;
        if (!e.text.empty() && !text::contains_text(text, e.text))
            continue;
        return consume(e);
    }
    return std::nullopt;
}

std::optional<AnswerScript::Entry> AnswerScript::take_form(const std::string& name, const std::string& caption)
{
    for (auto& e : m_entries) {
        if (e.kind != Entry::Kind::Form || e.uses_left == 0)
            continue;
        // The name goes through same_text while the caption only has to be contained; when both
        // are given, both must fit.
        if (!e.name.empty() && !text::same_text(name, e.name))
            continue;
        if (!e.caption.empty() && !text::contains_text(caption, e.caption))
            continue;
        return consume(e);
    }
    return std::nullopt;
}

std::optional<AnswerScript::Entry> AnswerScript::take_popup(const std::vector<PopupMenuItem>& items)
{
    for (auto& e : m_entries) {
        if (e.kind != Entry::Kind::Popup || e.uses_left == 0)
            continue;
        const std::string wanted = strip_ampersands(e.text.empty() ? e.answer : e.text);
        // The entry is used up only when one of the items carries the wanted text. A menu without
        // it leaves the count alone, and the search moves on to the next entry.
        for (auto& item : items)
            if (text::same_text(strip_ampersands(item.text), wanted))
                return consume(e);
    }
    return std::nullopt;
}

} // namespace win
