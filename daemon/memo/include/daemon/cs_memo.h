// TCSMemo: the daemon's read-only log memo (its trace window and the queue
// editor's header view). Its lines keep the memo's text within a maximum
// length: adding a line drops the oldest lines first.
#pragma once

#include <vcl/stdctrls.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vmesock {

inline constexpr std::size_t kDefaultMemoLimit = 32165;

// The text a memo loads from a stream's bytes: at most `limit` bytes are
// taken, a NUL byte ends the text, CR alone, CR LF and LF alone become
// CR LF, and the pair 0xEC LF is dropped.
std::string memo_text_from_bytes(std::string_view bytes, std::size_t limit);

class TCSMemo;

class TCSMemoStrings : public vcl::TStrings {
public:
    explicit TCSMemoStrings(TCSMemo& memo);

    int Count() const override;
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;

    // Drops the first lines until the text fits the memo's limit, then adds
    // the line (cut to the limit when it is longer on its own); its index.
    int Add(const std::string& text) override;
    // Replaces the text with what memo_text_from_bytes makes of the bytes
    // (only when that differs from it).
    void LoadFromBytes(std::string_view bytes);
    bool LoadFromFile(const std::string& dos_path);

private:
    vcl::TStrings& lines() const;
    TCSMemo& m_memo;
};

class TCSMemo : public vcl::TMemo {
public:
    explicit TCSMemo(vcl::TWinControl& parent);

    TCSMemoStrings& Lines() { return *m_lines; }
    // The memo's own lines: text put there directly is not limited until the next Add.
    vcl::TStrings& PlainLines() { return TMemo::Lines(); }

    // The maximum text length; 0 means 32165.
    std::uint16_t CSMaxLength() const { return m_max_length; }
    void SetCSMaxLength(std::uint16_t length) { m_max_length = length; }
    std::size_t Limit() const { return m_max_length ? m_max_length : kDefaultMemoLimit; }

private:
    std::unique_ptr<TCSMemoStrings> m_lines;
    std::uint16_t m_max_length { 0 };
};

} // namespace vmesock
