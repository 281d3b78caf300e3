// A headless desktop on which a person acts on a modal form before the
// answer script answers it: chooses list items, clicks boxes and buttons as
// mouse and keyboard would, so that the form's change handlers run.
#pragma once

#include <vcl/forms.h>
#include <vcl/testing.h>
#include <win/display.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// A person at a form: drives it by input and looks at its controls.
struct Person : vcl::FormDriver {
    explicit Person(vcl::TForm& shown)
        : vcl::FormDriver(shown)
        , form(shown)
    {
    }
    vcl::TForm& form;
};

using PersonAct = std::function<void(Person&)>;

class PersonDriver final : public win::HeadlessDriver {
public:
    using Fields = std::map<std::string, std::string>;

    // Acts, in turn, on the forms of the class named as they are shown.
    std::map<std::string, std::deque<PersonAct>> acts;
    // The fields of each form as it was shown, before anybody acted on it.
    std::map<std::string, std::vector<Fields>> shown;

    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        shown[request.name].emplace_back(request.fields.begin(), request.fields.end());
        auto found = acts.find(request.name);
        if (found != acts.end() && !found->second.empty()) {
            PersonAct act = std::move(found->second.front());
            found->second.pop_front();
            if (auto* form = dynamic_cast<vcl::TForm*>(vcl::FindControl(request.window))) {
                Person person(*form);
                act(person);
            }
        }
        return win::HeadlessDriver::show_form(request);
    }
};

// Puts a PersonDriver in place for the life of the object.
class PersonAtTheDesk {
public:
    PersonAtTheDesk()
    {
        auto driver = std::make_unique<PersonDriver>();
        m_driver = driver.get();
        win::set_display_driver(std::move(driver));
    }
    ~PersonAtTheDesk() { win::set_display_driver(std::make_unique<win::HeadlessDriver>()); }
    PersonAtTheDesk(const PersonAtTheDesk&) = delete;
    PersonAtTheDesk& operator=(const PersonAtTheDesk&) = delete;

    void on(const std::string& form, PersonAct act) { m_driver->acts[form].push_back(std::move(act)); }
    // The fields of the n-th showing of a form of that class (none when it was not shown).
    std::optional<PersonDriver::Fields> shown(const std::string& form, std::size_t nth = 0) const
    {
        const auto found = m_driver->shown.find(form);
        if (found == m_driver->shown.end() || nth >= found->second.size())
            return std::nullopt;
        return found->second[nth];
    }
    void forget_shown() { m_driver->shown.clear(); }

private:
    PersonDriver* m_driver { nullptr };
};

} // namespace velmora::testing
