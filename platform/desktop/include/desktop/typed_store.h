// One object of each type, made on first use and destroyed with the store:
// the state a layer keeps per desktop, per task or per library.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace desktop {

// A number no other store had, for each store and each clear() of one.
std::uint64_t next_store_serial();

class TypedStore {
public:
    TypedStore()
        : m_serial(next_store_serial())
    {
    }

    template <class T>
    T& get()
    {
        // A layer asks for its state far more often than a store is made or
        // cleared: each thread remembers the last object it found of T.
        thread_local Found last;
        if (last.serial == m_serial)
            return *static_cast<T*>(last.object);
        auto& slot = m_objects[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        last = { m_serial, slot.get() };
        return *static_cast<T*>(slot.get());
    }

    // Destroys every object now.
    void clear()
    {
        m_serial = next_store_serial(); // what threads remember is gone first
        m_objects.clear();
    }

private:
    struct Found {
        std::uint64_t serial { 0 };
        void* object { nullptr };
    };

    std::uint64_t m_serial;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_objects;
};

} // namespace desktop
