// startup/saveformat/logbook.h
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "zynlib/xml/savegamexml.h"

namespace U {

// Kinds of interaction a log entry offers (names of the table "LogInteraction").
enum class LogInteraction : int32_t { None = 0, Guidance = 1, ShowOnMap = 2, ShowLocationOnMap = 3 };

// One entry of the player's logbook, the message system or the news-ticker cache.
struct LogbookEntry {
    uint64_t id = 0;              // only logs with entry ids
    uint32_t category = 0;        // index into the log's categories
    double time = 0.0;            // game time
    std::string title, text, source;
    uint64_t sourceObject = 0;    // component id, 0 for none
    LogInteraction interaction = LogInteraction::None;
    uint64_t interactionComponent = 0;
    bool autoDelete = false;
    double x = 0.0, y = 0.0, z = 0.0;           // interaction position
    double yaw = 0.0, pitch = 0.0, roll = 0.0;  // its rotation, in degrees
    std::string entity, faction;
    int64_t money = 0, bonus = 0;
    std::string cutscene;
    // The cutscene's parameter list in its saved form; the script values it names are
    // resolved by the script system when the cutscene starts.
    std::string cutsceneParams;
    bool highlighted = false;
    bool read = true;
};

// The shared form of the three logs: categories of entries in arrival order, each with an
// unread count and a common limit, and the savegame section that stores them.
class LogbookBase {
public:
    virtual ~LogbookBase() = default;

    // Empties every category; the next entry id goes back to 1.
    void Clear();
    // Appends an entry to its category (dropping the category's oldest entry when it is
    // full) and gives it the next id when the log keeps ids. False for a bad category.
    bool AddEntry(LogbookEntry entry);

    uint32_t GetCategoryCount() const { return uint32_t(categories_.size()); }
    const std::deque<LogbookEntry>& GetEntries(uint32_t category) const { return categories_[category].entries; }
    uint32_t GetUnreadCount(uint32_t category) const { return categories_[category].unread; }
    uint64_t GetNextId() const { return nextId_; }

    // Writes every entry into the open (streamed) section, all categories merged by time,
    // the lower category first on equal times. False on a write failure.
    bool Export(SaveXMLDoc& doc) const;
    // Replaces the log by the entries of a section read from a savegame of the given
    // version (100 * major + minor) and build, which select the conversions of old saves.
    void Import(const ZynLib::XMLNode& section, int32_t saveVersion, int32_t saveBuild);

protected:
    LogbookBase(uint32_t categoryCount, size_t limit, bool withIds);

    // The category of a read entry; false drops the entry.
    virtual bool ReadCategory(const ZynLib::XMLNode& entry, uint32_t& category) const = 0;
    virtual void WriteCategory(ZynLib::XMLNode& entry, uint32_t category) const = 0;
    // An entry refers to the component: the message system follows it.
    virtual void WatchComponent(uint64_t componentId) { static_cast<void>(componentId); }

private:
    struct Category {
        std::deque<LogbookEntry> entries;
        uint32_t unread = 0;
    };
    void MakeRoom(Category& category);
    bool IsOldTradeEntry(const ZynLib::XMLNode& node, uint32_t category) const;

    std::vector<Category> categories_;
    size_t limit_;
    bool withIds_;
    uint64_t nextId_ = 1;
};

// The player's logbook: the categories of the table "LogCategory" ("general" ... "tips").
class Logbook : public LogbookBase {
public:
    static constexpr uint32_t CategoryCount = 8;
    static constexpr uint32_t Upkeep = 4;   // "squad" entries are filed here too
    Logbook() : LogbookBase(CategoryCount, 8000, false) {}

protected:
    bool ReadCategory(const ZynLib::XMLNode& entry, uint32_t& category) const override;
    void WriteCategory(ZynLib::XMLNode& entry, uint32_t category) const override;
};

// The in-game message system: low and high priority, entries with ids.
class MessageSystem : public LogbookBase {
public:
    MessageSystem() : LogbookBase(2, 8000, true) {}
    // Components whose events the message system listens to (event types 237 and 474)
    // once the event system exists.
    const std::vector<uint64_t>& GetWatchedComponents() const { return watched_; }

protected:
    bool ReadCategory(const ZynLib::XMLNode& entry, uint32_t& category) const override;
    void WriteCategory(ZynLib::XMLNode& entry, uint32_t category) const override;
    void WatchComponent(uint64_t componentId) override;

private:
    std::vector<uint64_t> watched_;
};

// The news-ticker cache: one category of at most 100 entries.
class TickerCache : public LogbookBase {
public:
    TickerCache() : LogbookBase(1, 100, false) {}

protected:
    bool ReadCategory(const ZynLib::XMLNode&, uint32_t& category) const override {
        category = 0;
        return true;
    }
    void WriteCategory(ZynLib::XMLNode&, uint32_t) const override {}
};

}  // namespace U
