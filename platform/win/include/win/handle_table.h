// A table of objects addressed by 16-bit handles. Handles are never 0 or 3
// and are not reused soon after they are freed: allocation walks forward
// through the handle space, so a stale handle names nothing for a long time.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

template <class T>
class HandleTable {
public:
    // Stores the object and returns its new handle, or 0 when all are in use.
    std::uint16_t add(std::unique_ptr<T> object)
    {
        if (m_objects.size() >= kUsable)
            return 0;
        for (;;) {
            m_next = static_cast<std::uint16_t>(m_next + 1);
            if (m_next == 0 || m_next == 3)
                continue;
            if (m_objects.count(m_next))
                continue;
            m_objects.emplace(m_next, std::move(object));
            return m_next;
        }
    }

    T* find(std::uint16_t handle) const
    {
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second.get();
    }

    std::unique_ptr<T> take(std::uint16_t handle)
    {
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        auto object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

    bool remove(std::uint16_t handle) { return m_objects.erase(handle) != 0; }
    std::size_t size() const { return m_objects.size(); }

    template <class F>
    void for_each(F&& f) const
    {
        for (auto& [handle, object] : m_objects)
            f(handle, *object);
    }

private:
    static constexpr std::size_t kUsable = 65536 - 2;
    std::unordered_map<std::uint16_t, std::unique_ptr<T>> m_objects;
    std::uint16_t m_next { 0 };
};
