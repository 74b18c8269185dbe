// uiruntime/Kernel/parametersmanager.h
#pragma once
#include <cstdint>

namespace Praxa {

// One typed value that custom actions refer to by index; key is the hash of its type name.
struct SParameter {
    int32_t m_Key;
    uint64_t m_Value;
};

// A presentation's flat parameter table.
class CParametersManager {
public:
    CParametersManager() = default;
    CParametersManager(const CParametersManager&) = delete;
    CParametersManager& operator=(const CParametersManager&) = delete;
    virtual ~CParametersManager() = default;

    // The value (also written to value); 0 with key 0 (reported) for an index at or past the count.
    uint64_t GetParameterByIndex(uint32_t index, int32_t& key, uint64_t& value) const;
    uint32_t GetCount() const { return m_Count; }

protected:
    SParameter* m_Table = nullptr;
    uint32_t m_Count = 0;
};

class CParametersBuilder : public CParametersManager {
public:
    ~CParametersBuilder() override;
    [[nodiscard]] bool Reserve(uint32_t limit);
    // Refused (reported) past the limit.
    [[nodiscard]] bool AddParam(int32_t key, uint64_t value);
    uint64_t GetTableSize() const { return uint64_t(m_Limit) * sizeof(SParameter); }

private:
    uint32_t m_Limit = 0;
};

}  // namespace Praxa
