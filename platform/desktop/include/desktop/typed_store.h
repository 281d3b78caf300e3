// One object of each type, made on first use and destroyed with the store:
// the state a layer keeps per desktop, per task or per library.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace desktop {

class TypedStore {
public:
    template <class T>
    T& get()
    {
        auto& slot = m_objects[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *std::static_pointer_cast<T>(slot);
    }

    // Destroys every object now.
    void clear() { m_objects.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_objects;
};

} // namespace desktop
