// uiruntime/Kernel/stringmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"

namespace Praxa {

class IStringManager {
public:
    virtual ~IStringManager() = default;
    virtual CString* GetString(uint32_t index) = 0;
    virtual uint32_t GetIndex(const CString* string) const = 0;
    virtual uint32_t GetCapacity() const = 0;
    virtual CString* CloneString(const CString& string) = 0;
};

// A presentation's string table, filled once by the loader, plus the copies made at run time.
class CStringManager : public IStringManager {
public:
    static constexpr uint32_t INVALID_INDEX = 0xFFFFFFFFu;

    CStringManager() = default;
    CStringManager(CStringManager&& other) noexcept;
    CStringManager& operator=(CStringManager&&) = delete;
    ~CStringManager() override;

    // Once, before the strings are added. False when the table cannot be had or was reserved before.
    [[nodiscard]] bool Reserve(uint32_t count);
    // The next empty table slot; null (reported) when every reserved slot is handed out.
    CString* AddString();
    uint32_t GetAddedCount() const { return m_Added; }

    // Null (reported) for an index outside the table.
    CString* GetString(uint32_t index) override;
    // INVALID_INDEX (reported) for an address outside the table.
    uint32_t GetIndex(const CString* string) const override;
    uint32_t GetCapacity() const override { return m_Capacity; }
    // A run-time copy owned by the manager; null when memory is out.
    CString* CloneString(const CString& string) override;

private:
    CString* m_Table = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Added = 0;
    CArray<CString*> m_Clones{"Mgr:StringClones"};
};

}  // namespace Praxa
