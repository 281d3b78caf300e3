// Components: owner, name, tag, and destruction with the owner.
#include <text/ascii.h>
#include <vcl/classes.h>

#include <algorithm>

namespace vcl {

// Keeps the tree of owners: a component enters its owner's list when built and leaves it when
// destroyed, and an owner deletes whatever its list still holds. Names are looked up through that
// same tree with SameText.
bool SameText(std::string_view a, std::string_view b)
{
    return text::same_text(a, b);
}

TComponent::TComponent(TComponent* owner)
    : m_owner(owner)
{
    if (m_owner)
        m_owner->Insert(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (m_owner)
        m_owner->Remove(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return m_components[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    for (auto* c : m_components)
        if (SameText(c->m_name, name))
            return c;
    // A component owned directly wins over a nested one of the same name, since this second pass
    // starts only after the first finds nothing.
    for (auto* c : m_components)
        if (auto* nested = c->FindNested(name))
            return nested;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    while (!m_components.empty()) {
        TComponent* last = m_components.back();
        // The newest component goes first. BeforeDestruction runs while the object is still whole,
        // and clearing m_owner keeps its destructor from calling Remove here. The list is read
        // afresh each round, because a destructor may take other components out of it.
        last->BeforeDestruction();
        m_components.pop_back();
        last->m_owner = nullptr;
        delete last;
    }
}

void TComponent::Remove(TComponent* component)
{
    auto it = std::find(m_components.begin(), m_components.end(), component);
    if (it != m_components.end())
        m_components.erase(it);
}

} // namespace vcl
