// startup/config/progresstracker.h
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/core/mutex.h"

// The value of the loading screen's progress bar. Each kind of load ("newgame",
// "savedgame", ...) is a type with an ordered list of named steps and their learned
// durations; the loading code announces each step as it begins, the tracker turns the
// announced steps and the expected durations into a value between 0 and 1, measures each
// step and blends the measurement into its expected duration for the next time. The learned
// data live in "progressbar" in the personal folder, started from "libraries/progressbar".
// Every operation takes the tracker's recursive mutex, so the loading code and the loading
// screen may call from different threads.
class ProgressTracker {
public:
    struct Step {
        std::string name;
        double duration = 0.0;   // seconds; 0 means not measured yet
    };
    // Nanoseconds of a monotonic clock; replaceable for tests.
    using ClockFunction = int64_t (*)();

    ProgressTracker();

    // Replaces all data by the file's (path without extension; personal folder or game
    // data). True when the file was read, even when some elements were invalid and skipped.
    // A personal file present as ".xml" and ".xml.gz" is read from the newer.
    bool LoadProgressData(const char* fileName, bool personal);
    // The game client's first module switch: the personal "progressbar" when it exists,
    // else "libraries/progressbar" from the game data.
    bool LoadInitialData();
    // Writes all data as "<fileName>.xml" in the personal folder, then removes a
    // "<fileName>.xml.gz" that would shadow it; the writer's success.
    bool SaveProgressData(const char* fileName);
    // After a module has started: writes "progressbar" when a measurement changed the data.
    // True when nothing needed writing or the write succeeded.
    bool SaveIfChanged();

    // Ends any current type and makes `typeName` current; counts the begin.
    void BeginType(std::string_view typeName);
    // Ends the current step and begins `stepName`; `message`, when not null, becomes the
    // label instead of the step name. Nothing without a current type.
    void StartStep(std::string_view stepName, const char* message = nullptr);
    // Ends the current step and drops the steps of the current type that were not reached;
    // with `clear` also forgets the current type.
    void Finish(bool clear);
    // Measures the step that ends and moves to the next one; used by StartStep and Finish.
    void EndCurrentStep();

    // 0 without a current type or before its first step, 1 past its last step; in between
    // it grows with the elapsed time of the current step and stays short of its end.
    float GetProgress();
    std::string GetLabel();

    bool IsDataLoaded();
    bool HasChanged();
    // A copy of a type's steps in their order (empty for an unknown type).
    std::vector<Step> GetSteps(std::string_view typeName);
    // How many times the type has been begun (0 for an unknown type).
    uint32_t GetLoadedCount(std::string_view typeName);

    void SetClock(ClockFunction clock);

    static constexpr const char* kFileName = "progressbar";
    static constexpr const char* kDefaultFileName = "libraries/progressbar";

private:
    struct Type {
        uint32_t loaded = 0;
        std::vector<Step> steps;
    };

    ZynLib::Mutex mutex_;
    ClockFunction clock_;
    std::map<std::string, Type, std::less<>> types_;
    Type* current_ = nullptr;   // map nodes never move, so the pointer stays valid until removed
    int32_t index_ = -1;
    int64_t stepStartNs_ = 0;
    float stepStartProgress_ = 0.0f;
    float stepShare_ = 0.0f;
    double remainingTime_ = 0.0;
    uint32_t currentLoaded_ = 0;
    std::string label_;
    bool dataLoaded_ = false;
    bool changed_ = false;
};
