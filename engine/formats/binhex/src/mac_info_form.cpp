// THQXMAC_INFO: the application list, the combo box of its applications,
// the type and creator fields, and the rules of its buttons.
#include "formats/mac_finder.h"

#include <text/ascii.h>

#include <algorithm>
#include <cstring>

namespace vme::mac {

namespace {

constexpr std::string_view kDefaultType = "TEXT";
constexpr std::string_view kDefaultCreator = "ttxt";

// Letters are folded to lower case before comparing. The cast to unsigned char makes bytes from
// 128 up sort after ASCII instead of before it, whether or not char is signed.
bool less_ignoring_case(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(text::to_lower(x)) < static_cast<unsigned char>(text::to_lower(y)); });
}

// Sorted insertion without duplicates; true when the list grew.
bool insert_sorted(std::vector<std::string>& list, const std::string& item)
{
    // The list must already be in this order. The search gives the first item not less than the
    // new one, so an equal item can only stand at that spot and one comparison finds it.
    auto at = std::lower_bound(list.begin(), list.end(), item, less_ignoring_case);
    if (at != list.end() && text::same_text(*at, item))
        return false;
    list.insert(at, item);
    return true;
}

} // namespace

MacInfoForm::MacInfoForm(DataFiles& files, std::string data_path, FormMessenger messenger)
    : m_files(files)
    , m_data_path(std::move(data_path))
    , m_messenger(std::move(messenger))
{
}

void MacInfoForm::FormShow(const std::string& input_file_name)
{
    m_caption = "MAC Finder Info: " + input_file_name;
    m_entries.clear();
    m_applications.clear();
    auto loaded = read_finder_data(m_files, m_data_path);
    // Entries go in one by one, so the order of the stored list doesn't matter and repeated
    // entries collapse. Without a readable list the built-in one is used.
    for (const std::string& entry : loaded ? *loaded : builtin_entries())
        insert_sorted(m_entries, entry);
    for (const std::string& entry : m_entries)
        insert_sorted(m_applications, entry_application(entry));
    // Counted after duplicates are dropped, so collapsing them does not by itself cause a rewrite
    // on closing.
    m_loaded_size = m_entries.size();
    m_changed = false;
    m_rewrote = false;
    m_application = std::string(kDefaultApplication);
    m_type = std::string(kDefaultType);
    m_creator = std::string(kDefaultCreator);
}

FormView MacInfoForm::view() const
{
    return FormView { m_caption, m_applications, m_application, m_type, m_creator };
}

void MacInfoForm::set_application(std::string text)
{
    if (text.size() > kMaxApplicationLength)
        text.resize(kMaxApplicationLength);
    m_application = std::move(text);
}

std::optional<std::size_t> MacInfoForm::find_application(const std::string& application) const
{
    for (std::size_t i = 0; i < m_applications.size(); ++i)
        if (text::same_text(m_applications[i], application))
            return i;
    return std::nullopt;
}

// Fills type and creator from an entry of the chosen application. For a name not in the list both
// fields stay as they are, so a new application can be typed without losing its codes.
void MacInfoForm::MAC_AppChange()
{
    const auto index = find_application(m_application);
    if (!index)
        return;
    const std::string& application = m_applications[*index];
    auto matches = [&](std::size_t i) {
        return i < m_entries.size() && m_entries[i].size() == application.size() + 10
            && text::same_text(entry_application(m_entries[i]), application);
    };
    // The entry at the same index, else the nearest above or below.
    std::optional<std::size_t> found;
    // An application with several entries shifts later ones, so the two lists' indexes can differ.
    // With entries A, A, B the applications are A, B: B has index 1, entry 1 is an A, and distance
    // 1 tries entry 0, then finds B at entry 2. On a tie the lower index wins. The first test
    // keeps the unsigned subtraction from wrapping.
    for (std::size_t distance = 0; distance <= m_entries.size() && !found; ++distance) {
        if (*index >= distance && matches(*index - distance))
            found = *index - distance;
        else if (matches(*index + distance))
            found = *index + distance;
    }
    if (!found)
        return;
    m_type = entry_type(m_entries[*found]);
    m_creator = entry_creator(m_entries[*found]);
}

// Only a list that grew counts as changed. An application may have several entries with different
// codes, yet it appears once in the application list.
bool MacInfoForm::add_entry(const std::string& entry)
{
    if (!insert_sorted(m_entries, entry))
        return false;
    m_changed = true;
    insert_sorted(m_applications, entry_application(entry));
    return true;
}

void MacInfoForm::AddFCInfoClick()
{
    if (m_type.size() != 4 || m_creator.size() != 4) {
        m_messenger(std::string(kFourCharactersMessage));
        return;
    }
    if (m_application.empty()) {
        m_messenger(std::string(kNoApplicationMessage));
        return;
    }
    add_entry(make_entry(m_application, m_type, m_creator));
}

void MacInfoForm::DeleteFCInfoClick()
{
    const auto index = find_application(m_application);
    if (!index)
        return;
    m_changed = true;
    const std::string application = m_applications[*index];
    // Every entry of the application goes, not just the one whose codes are shown.
    std::erase_if(m_entries, [&](const std::string& entry) { return text::same_text(entry_application(entry), application); });
    m_applications.erase(m_applications.begin() + static_cast<std::ptrdiff_t>(*index));
    if (m_applications.empty()) {
        m_application.clear();
        m_type.clear();
        m_creator.clear();
        return;
    }
    // The preceding application becomes current: deleting index 2 selects index 1, while deleting
    // index 0 selects the new first one. Its codes are then loaded by the change handler.
    m_application = m_applications[*index > 0 ? *index - 1 : 0];
    MAC_AppChange();
}

bool MacInfoForm::FormCloseQuery()
{
    if (m_type.size() != 4 || m_creator.size() != 4) {
        m_messenger(std::string(kFourCharactersMessage));
        return false;
    }
    // Confirming also stores the current fields, without a separate add. An empty application is
    // accepted here, unlike in AddFCInfoClick: the codes are still returned but no entry is made.
    if (!m_application.empty())
        add_entry(make_entry(m_application, m_type, m_creator));
    if (m_changed || m_entries.size() != m_loaded_size) {
        // A failed rewrite does not hold the form open; it only leaves m_rewrote false.
        m_rewrote = rewrite_finder_data(m_files, m_data_path, m_entries) == RewriteResult::Written;
        m_loaded_size = m_entries.size();
        m_changed = false;
    }
    // Both parts were checked to be four characters, so the result has exactly eight;
    // run_mac_info_form splits it at offset 4.
    m_result = m_type + m_creator;
    return true;
}

FinderInfoChoice run_mac_info_form(MacInfoForm& form, const std::string& input_file_name, const FormPresenter& presenter)
{
    form.FormShow(input_file_name);
    // A presenter without a person can answer the same refused fields for
    // ever; after this many rounds the form counts as cancelled.
    constexpr int kMaxRounds = 32;
    for (int round = 0; round < kMaxRounds; ++round) {
        // With no presenter the empty reply names no button, which ends the loop as cancelled.
        const FormReply reply = presenter ? presenter(form.view()) : FormReply {};
        // The application is applied first because its change handler overwrites type and creator;
        // codes given in the same reply must win over the looked-up ones.
        if (reply.application && *reply.application != form.view().application) {
            form.set_application(*reply.application);
            form.MAC_AppChange();
        }
        if (reply.type)
            form.set_type(*reply.type);
        if (reply.creator)
            form.set_creator(*reply.creator);
        const std::string& button = reply.button;
        if (button == "AddFCInfo") {
            form.AddFCInfoClick();
            continue;
        }
        if (button == "DeleteFCInfo") {
            form.DeleteFCInfoClick();
            continue;
        }
        if (button != "OKBtn")
            break;
        if (!form.FormCloseQuery())
            continue;
        FinderInfoChoice choice;
        std::memcpy(choice.info.type.data(), form.result().data(), 4);
        std::memcpy(choice.info.creator.data(), form.result().data() + 4, 4);
        return choice;
    }
    // Additions and deletions made before a cancel stay in the form's memory and are not written;
    // the next FormShow discards them.
    return FinderInfoChoice { FinderInfoOutcome::Cancelled, {} };
}

} // namespace vme::mac
