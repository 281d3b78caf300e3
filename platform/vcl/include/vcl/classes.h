// The base classes of the form library: objects, components with an owner,
// a name and a tag, and string lists.
//
// A component is destroyed with its owner: the owner deletes the components
// it owns, newest first. A component deleted on its own leaves its owner's
// list. Create owned components with vcl::Make, which hands them to their
// owner and runs AfterConstruction (a form's OnCreate).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

using TNotifyEvent = std::function<void(TObject& sender)>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const;
    // An owned component by name, ignoring case (also menu items of owned
    // menus); nullptr when there is none.
    TComponent* FindComponent(std::string_view name) const;
    template <class T>
    T* Find(std::string_view name) const { return dynamic_cast<T*>(FindComponent(name)); }

    // Runs once after the object is fully built (vcl::Make calls it).
    virtual void AfterConstruction() { }
    // Runs once before the object is deleted by its owner or vcl::Owned.
    virtual void BeforeDestruction() { }
    // Deletes every owned component, newest first.
    void DestroyComponents();

protected:
    // A component that holds named parts of its own (a menu and its items).
    virtual TComponent* FindNested(std::string_view) const { return nullptr; }

private:
    void Insert(TComponent* component) { m_components.push_back(component); }
    void Remove(TComponent* component);

    TComponent* m_owner { nullptr };
    std::vector<TComponent*> m_components;
    std::string m_name;
    int m_tag { 0 };
};

// Deletes a top-level component (one without owner) the way an owner would.
struct ComponentDeleter {
    void operator()(TComponent* component) const
    {
        component->BeforeDestruction();
        delete component;
    }
};
template <class T>
using Owned = std::unique_ptr<T, ComponentDeleter>;

// Creates a component named `name`. `owner` is the first constructor
// argument: the owner of a component, or the parent of a control (which
// then belongs to the parent's form).
template <class T, class Owner, class... Args>
T& Make(Owner& owner, std::string name, Args&&... args)
{
    auto* component = new T(owner, std::forward<Args>(args)...);
    component->SetName(std::move(name));
    component->AfterConstruction();
    return *component;
}

// Creates a component without an owner, held by the returned pointer.
template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args)
{
    Owned<T> component(new T(std::forward<Args>(args)...));
    component->AfterConstruction();
    return component;
}

bool SameText(std::string_view a, std::string_view b);

// A list of strings. The lists of list boxes, combo boxes and memos keep
// their strings in the control's window; TStringList keeps its own.
class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    std::string operator[](int index) const { return Get(index); }
    virtual void Put(int index, const std::string& text);
    // Returns the index the string got (a sorted list places it).
    virtual int Add(const std::string& text);
    virtual void Insert(int index, const std::string& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear();
    int IndexOf(std::string_view text) const; // ignoring case, -1 when missing

    // All strings joined with "\r\n" after each; SetText splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);
    std::vector<std::string> ToVector() const;
    virtual void Assign(const std::vector<std::string>& strings);
    void AddStrings(const std::vector<std::string>& strings);
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> strings);

    int Count() const override { return static_cast<int>(m_strings.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    int Add(const std::string& text) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override { m_strings.clear(); }

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    // Finds a string in a sorted list; false with the insertion index when missing.
    bool Find(std::string_view text, int& index) const;

private:
    std::vector<std::string> m_strings;
    bool m_sorted { false };
};

} // namespace vcl
