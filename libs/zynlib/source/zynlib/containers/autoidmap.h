// zynlib/containers/autoidmap.h
#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "zynlib/core/fatalerror.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"
#include "zynlib/core/smem.h"

// Per-type identifier maps: objects that others must name without holding a pointer get an
// id when they are made and give it back when they are destroyed; an id of a destroyed
// object never resolves to a later object in the same slot.
namespace ZynLib {

// Id layouts. An id is the slot id (slot number + 1, so 0 is never an id) with the slot's
// generation directly above it. Saved games hold these ids: the layouts must never change.
// The last page has one slot less, since the slot id 1 << SlotBits does not fit.
struct SmallIDForm {
    static constexpr uint32_t SlotBits = 18;
    static constexpr uint32_t GenerationBits = 13;
    static constexpr uint32_t PageSlotsLog2 = 15;
    static constexpr uint32_t PageCount = 8;
    // A new page is added while no more than this many slots are free.
    static constexpr uint32_t FreeReserve = 8192;
};
// Mass-traffic ids.
struct MassTrafficIDForm {
    static constexpr uint32_t SlotBits = 23;
    static constexpr uint32_t GenerationBits = 16;
    static constexpr uint32_t PageSlotsLog2 = 19;
    static constexpr uint32_t PageCount = 16;
    static constexpr uint32_t FreeReserve = 8192;
};
// Universe component ids.
struct UniverseIDForm {
    static constexpr uint32_t SlotBits = 25;
    static constexpr uint32_t GenerationBits = 16;
    static constexpr uint32_t PageSlotsLog2 = 20;
    static constexpr uint32_t PageCount = 32;
    // Bursts of creation (a universe being built or loaded) should find pages waiting.
    static constexpr uint32_t FreeReserve = 102400;
};

// The form of T's map: small unless T names another with `using IDMapForm = ...;`.
template <class T>
struct IDMapFormOf {
    using Type = SmallIDForm;
};
template <class T>
    requires requires { typename T::IDMapForm; }
struct IDMapFormOf<T> {
    using Type = typename T::IDMapForm;
};

// Kind marks: bits 1-3 of a slot's flag nibble (bit 0 is "in use"). Owning classes set
// them on their slots; typed lookups require them.
inline constexpr uint32_t kIDKindMarks = 0xE;
inline constexpr uint32_t kIDKindTrade = 0x2;   // trade offers among the orders

// Statistics of every identifier map, whatever its type.
class AutoIDMapBase {
public:
    virtual ~AutoIDMapBase() = default;
    virtual uint32_t GetUsedCount() const = 0;
    virtual uint32_t GetPeakUsedCount() const = 0;
    // 0x3FFFF, 0x7FFFFF or 0x1FFFFFF by form.
    virtual uint32_t GetHighestSlotID() const = 0;
    virtual uint32_t GetFreeCount() const = 0;
    virtual uint32_t GetHighestGeneration() const = 0;
    // Ids handed out since the map was made.
    virtual uint64_t GetAssignedCount() const = 0;
};

// Three slots in 32 bytes. A slot word holds the object pointer while the slot is in use
// and the free-list links while it is free (previous slot id in bits 0-31, next in 32-63,
// 0 = none). Flags hold one nibble per slot (slot k at bit 4k): bit 0 in use, 1-3 kind marks.
// Words that lock-free lookups read are only touched through std::atomic_ref.
struct IDSlotGroup {
    uint64_t words[3];
    uint16_t generations[3];
    uint16_t flags;
};
static_assert(sizeof(IDSlotGroup) == 32);

// The untyped paged slot table of one form; AutoIDMap<T> below gives it its type.
// Changes hold the map's lock; lookups take none.
template <class Form>
class IDSlotTable : public AutoIDMapBase {
public:
    static constexpr uint32_t kHighestSlotID = (1u << Form::SlotBits) - 1;
    static constexpr uint32_t kPageSlots = 1u << Form::PageSlotsLog2;
    static constexpr uint32_t kGroupsPerPage = (kPageSlots + 2) / 3;
    static constexpr uint32_t kGenerationMask = (1u << Form::GenerationBits) - 1;
    // A new page is added while fewer slots than this are free.
    static constexpr uint32_t kGrowThreshold = Form::FreeReserve;
    static_assert(uint64_t(kPageSlots) * Form::PageCount == uint64_t(kHighestSlotID) + 1);
    static_assert(Form::GenerationBits <= 16);

    explicit IDSlotTable(MemType category);
    ~IDSlotTable() override;
    IDSlotTable(const IDSlotTable&) = delete;
    IDSlotTable& operator=(const IDSlotTable&) = delete;

    // Taken by inserts and removes; holders may group several changes under it.
    Mutex& GetLock() const { return lock_; }

    // Sets kind marks (bits 1-3; other bits are ignored) on the slot of a live id.
    // False, changing nothing, when the id does not resolve.
    bool SetKindMarks(uint64_t id, uint32_t marks);
    // Clears kind marks on the slot of a live id; false, changing nothing, when it does not resolve.
    [[nodiscard]] bool ClearKindMarks(uint64_t id, uint32_t marks);

    uint32_t GetUsedCount() const override { return used_.load(std::memory_order_relaxed); }
    uint32_t GetPeakUsedCount() const override { return peakUsed_.load(std::memory_order_relaxed); }
    uint32_t GetHighestSlotID() const override { return kHighestSlotID; }
    uint32_t GetFreeCount() const override { return free_.load(std::memory_order_relaxed); }
    uint32_t GetHighestGeneration() const override { return highestGeneration_.load(std::memory_order_relaxed); }
    uint64_t GetAssignedCount() const override;

protected:
    // Takes the slot at the head of the free list for `object` and answers its id; 0 when
    // the map is full (logged) or its free list is damaged.
    uint64_t InsertObject(void* object);
    // Gives an id back; its slot goes to the tail of the free list with the generation
    // raised. False, changing nothing, for 0, an unknown or a stale id.
    bool RemoveID(uint64_t id);
    // The object of a live id whose slot carries every required kind mark, or null.
    void* Lookup(uint64_t id, uint32_t requiredKinds) const;
    // Calls `visit` for the object of every slot in use, under the lock.
    void ForEachObject(void (*visit)(void* object));

private:
    // The group and the slot within it of a slot id, or null when its page does not exist.
    IDSlotGroup* Locate(uint32_t slotId, uint32_t& k) const;
    // The group of a slot id on an existing page (free-list upkeep, under the lock).
    IDSlotGroup& GroupOf(uint32_t slotId, uint32_t& k) const;
    void SetNextLink(uint32_t slotId, uint32_t next);
    void SetPreviousLink(uint32_t slotId, uint32_t previous);
    // Adds pages, lowest first, while few slots are free.
    void Grow();

    mutable Mutex lock_;
    uint64_t assigned_ = 0;   // read under the lock: 64 bits
    std::atomic<uint32_t> used_{0};
    std::atomic<uint32_t> free_{0};
    std::atomic<uint32_t> peakUsed_{0};
    std::atomic<uint32_t> highestGeneration_{0};
    uint32_t freeHead_ = 0;
    uint32_t freeTail_ = 0;
    uint32_t pageCount_ = 0;
    MemType category_;
    // Published with release once a page is filled in, so a lookup that sees the pointer
    // sees a whole page.
    std::atomic<IDSlotGroup*> pages_[Form::PageCount] = {};
};

template <class Form>
inline void* IDSlotTable<Form>::Lookup(uint64_t id, uint32_t requiredKinds) const {
    const uint32_t slotId = uint32_t(id) & kHighestSlotID;
    if (slotId == 0)
        return nullptr;
    uint32_t k;
    IDSlotGroup* group = Locate(slotId, k);
    if (!group)
        return nullptr;
    const uint32_t needed = 1u | (requiredKinds & kIDKindMarks);
    const uint32_t nibble = uint32_t(std::atomic_ref<uint16_t>(group->flags).load(std::memory_order_acquire)) >> (4 * k);
    if ((nibble & needed) != needed)
        return nullptr;
    // Everything above the slot field is compared, not just the generation's width: an id
    // with any higher bit set must not be a second spelling of the same object (it would
    // resolve, yet differ from the real id as a key or in a saved game).
    const uint64_t generation = id >> Form::SlotBits;
    std::atomic_ref<uint16_t> slotGeneration(group->generations[k]);
    if (slotGeneration.load(std::memory_order_acquire) != generation)
        return nullptr;
    void* object = reinterpret_cast<void*>(std::atomic_ref<uint64_t>(group->words[k]).load(std::memory_order_acquire));
    // A remove (and a reinsertion) since the checks above would hand out another object,
    // or free-list links, for this id. Removes raise the generation before they write the
    // slot word, so having read the newer word we are sure to see the newer generation.
    if (slotGeneration.load(std::memory_order_acquire) != generation)
        return nullptr;
    return object;
}

template <class Form>
inline IDSlotGroup* IDSlotTable<Form>::Locate(uint32_t slotId, uint32_t& k) const {
    const uint32_t index = slotId - 1;
    const uint32_t inPage = index & (kPageSlots - 1);
    k = inPage % 3;
    IDSlotGroup* page = pages_[index >> Form::PageSlotsLog2].load(std::memory_order_acquire);
    return page ? &page[inPage / 3] : nullptr;
}

extern template class IDSlotTable<SmallIDForm>;
extern template class IDSlotTable<MassTrafficIDForm>;
extern template class IDSlotTable<UniverseIDForm>;

template <class T>
class AutoIDMap;

// The base of objects that take their id from AutoIDMap<T>. T is the class that derives
// from it (or a common base of several classes that share one map); IdType is int,
// unsigned int or unsigned long long; the memory category is carried for the map's pages.
template <class T, MemType Category, class IdType>
class IDBase {
    static_assert(std::is_same_v<IdType, int> || std::is_same_v<IdType, unsigned int> ||
                  std::is_same_v<IdType, unsigned long long>);

public:
    using IDType = IdType;
    static constexpr MemType kIDMemType = Category;

    IDBase() = default;
    // Two objects must never hold one id: the first to die would release it for both.
    IDBase(const IDBase&) = delete;
    IDBase& operator=(const IDBase&) = delete;

    // Gives the id back, under the map's lock. An id that a destroyed map took back is 0.
    virtual ~IDBase();

    // 0 until AssignNewID, and after the map is destroyed.
    IdType GetID() const { return id_; }

protected:
    // Takes an id from T's map (made on first use). Call it from T's constructor or a
    // derived one, not earlier: the map keeps the object as a T. A full map is fatal
    // (exit code 1079). An object that already has an id keeps it (logged).
    void AssignNewID();

private:
    friend class AutoIDMap<T>;
    void ForgetID() { id_ = 0; }

    IdType id_ = 0;
};

// The form of IDBase whose ids are written to saved games; those ids are always 64-bit.
template <class T, MemType Category, class IdType>
class ExportableIDBase : public IDBase<T, Category, IdType> {
    static_assert(sizeof(IdType) == 8, "saved ids are 64-bit");
};

// The process-wide identifier map of type T (a T derives from IDBase<T, ...>).
// Free slots are reused first-in first-out: a released slot comes back only after every
// other free slot was used, which keeps an id value from returning for as long as possible.
template <class T>
class AutoIDMap final : public Singleton<AutoIDMap<T>>, public IDSlotTable<typename IDMapFormOf<T>::Type> {
    using Table = IDSlotTable<typename IDMapFormOf<T>::Type>;

public:
    using Form = typename IDMapFormOf<T>::Type;

    AutoIDMap() : Table(T::kIDMemType) {}
    // Clears the ids of objects still registered, so their destructors return nothing to a
    // map that no longer exists. No other thread may use the map any more.
    ~AutoIDMap() override {
        MutexLock lock(this->GetLock());
        if (this->GetUsedCount() > 0)
            this->ForEachObject([](void* object) { static_cast<T*>(object)->ForgetID(); });
    }

    // The new id of `object`; 0 when the map is full, which is logged.
    uint64_t Insert(T* object) { return Table::InsertObject(object); }
    // Gives an id back. False, changing nothing, for 0, an unknown or a stale id.
    bool Remove(uint64_t id) { return Table::RemoveID(id); }

    // The object of a live id that carries every required kind mark, or null. Lock-free:
    // the answer may be an object that another thread is destroying; callers that need
    // more hold their own locks or references.
    T* Get(uint64_t id, uint32_t requiredKinds = 0) const { return static_cast<T*>(Table::Lookup(id, requiredKinds)); }
    T* GetSmall(uint64_t id, uint32_t requiredKinds = 0) const
        requires std::is_same_v<Form, SmallIDForm>
    {
        return Get(id, requiredKinds);
    }

    // As Get, on the process-wide map; null while there is none.
    static T* Find(uint64_t id, uint32_t requiredKinds = 0) {
        const AutoIDMap* map = AutoIDMap::GetInstance();
        return map ? map->Get(id, requiredKinds) : nullptr;
    }
    static T* FindSmallGlobal(uint64_t id, uint32_t requiredKinds = 0)
        requires std::is_same_v<Form, SmallIDForm>
    {
        return Find(id, requiredKinds);
    }
    // A trade offer among the orders: the slot must carry the trade kind mark.
    static T* FindTradeGlobal(uint64_t id)
        requires std::is_same_v<Form, SmallIDForm>
    {
        return Find(id, kIDKindTrade);
    }
};

template <class T, MemType Category, class IdType>
IDBase<T, Category, IdType>::~IDBase() {
    if (id_ == 0)
        return;
    AutoIDMap<T>* map = AutoIDMap<T>::GetInstance();
    if (!map) {
        id_ = 0;
        return;
    }
    MutexLock lock(map->GetLock());
    const uint64_t id = static_cast<std::make_unsigned_t<IdType>>(id_);
    id_ = 0;
    map->Remove(id);
}

// Out of line, shared by every IDBase type.
void ReportIDAlreadyAssigned(uint64_t id);

template <class T, MemType Category, class IdType>
void IDBase<T, Category, IdType>::AssignNewID() {
    using Form = typename AutoIDMap<T>::Form;
    static_assert(Form::SlotBits + Form::GenerationBits <= sizeof(IdType) * 8 - std::is_signed_v<IdType>,
                  "the map's ids do not fit the id type");
    if (id_ != 0) {
        ReportIDAlreadyAssigned(static_cast<std::make_unsigned_t<IdType>>(id_));
        return;
    }
    const uint64_t id = AutoIDMap<T>::Create()->Insert(static_cast<T*>(this));
    if (id == 0)
        FatalError("[IDBase::AssignNewID] Failed to assign an ID to the object.", 1079);
    id_ = static_cast<IdType>(id);
}

}  // namespace ZynLib
