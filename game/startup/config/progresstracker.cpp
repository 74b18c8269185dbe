// startup/config/progresstracker.cpp
#include "startup/config/progresstracker.h"

#include <algorithm>

#include "startup/config/personalxmlfile.h"
#include "zynlib/xml/charxmlnode.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/text/numbertext.h"

ProgressTracker::ProgressTracker() : clock_(&ZynLib::GetMonotonicTimeNs) {}

void ProgressTracker::SetClock(ClockFunction clock) {
    ZynLib::MutexLock lock(mutex_);
    clock_ = clock ? clock : &ZynLib::GetMonotonicTimeNs;
}

bool ProgressTracker::LoadProgressData(const char* fileName, bool personal) {
    ZynLib::MutexLock lock(mutex_);
    Finish(true);
    types_.clear();
    dataLoaded_ = false;

    ZynLib::CharXMLDoc doc;
    if (personal) {
        // A missing file still goes to the reader, whose message reports it.
        const ZynLib::FileInfo info = PersonalXMLFile::Find(fileName ? fileName : "", "ProgressTracker::LoadProgressData()");
        doc.Load(fileName, true, info.found ? info.extension.c_str() : "xml.gz xml");
    } else {
        doc.Load(fileName, false);
    }
    if (!doc.GetErrorText().empty()) {
        Debug::Error("ProgressTracker::LoadProgressData(): %s", doc.GetErrorText().c_str());
        return false;
    }
    const ZynLib::CharXMLNode* root = doc.GetRoot();
    if (!root || !root->IsNamed("progressbar")) {
        Debug::Error("ProgressTracker::LoadProgressData(): Invalid progress file '%s'", fileName);
        return false;
    }
    for (const ZynLib::CharXMLNode::Ptr& typeNode : root->children) {
        if (!typeNode->IsNamed("type"))
            continue;
        const ZynLib::CharXMLAttribute* typeName = typeNode->FindAttribute("name");
        if (!typeName || typeName->value.empty()) {
            Debug::Error("ProgressTracker::LoadProgressData(): Invalid node in file '%s', line %d", fileName,
                         int(typeNode->line));
            continue;
        }
        Type& type = types_[typeName->value];
        const ZynLib::CharXMLAttribute* loaded = typeNode->FindAttribute("loaded");
        type.loaded = loaded ? ZynLib::ParseUInt32(loaded->value.c_str(), 10, ';', nullptr, nullptr, 0) : 0;
        for (const ZynLib::CharXMLNode::Ptr& stepNode : typeNode->children) {
            if (!stepNode->IsNamed("step"))
                continue;
            const ZynLib::CharXMLAttribute* stepName = stepNode->FindAttribute("name");
            if (!stepName || stepName->value.empty()) {
                Debug::Error("ProgressTracker::LoadProgressData(): Invalid node in file '%s', line %d", fileName,
                             int(stepNode->line));
                continue;
            }
            const ZynLib::CharXMLAttribute* duration = stepNode->FindAttribute("duration");
            double seconds = duration ? ZynLib::ParseDouble(duration->value.c_str(), ';', nullptr, nullptr, 0.0) : 0.0;
            // A negative or non-finite duration would make the bar run backwards or stall.
            if (!(seconds >= 0.0 && seconds < 1e9))
                seconds = 0.0;
            type.steps.push_back({stepName->value, seconds});
        }
    }
    dataLoaded_ = true;
    changed_ = false;
    return true;
}

bool ProgressTracker::LoadInitialData() {
    ZynLib::MutexLock lock(mutex_);
    if (ZynLib::FileIO::FindFile(kFileName, "xml.gz xml", 0, true, true, false).found)
        return LoadProgressData(kFileName, true);
    return LoadProgressData(kDefaultFileName, false);
}

bool ProgressTracker::SaveProgressData(const char* fileName) {
    ZynLib::MutexLock lock(mutex_);
    ZynLib::CharXMLNode root("progressbar");
    for (const auto& [name, type] : types_) {
        if (name.empty() || type.steps.empty())
            continue;
        ZynLib::CharXMLNode& typeNode = root.AddChild("type");
        typeNode.SetAttribute("name", name);
        if (type.loaded != 0)
            typeNode.SetAttribute("loaded", std::to_string(type.loaded));
        for (const Step& step : type.steps) {
            if (step.name.empty() || !(step.duration > 0.0))
                continue;
            ZynLib::CharXMLNode& stepNode = typeNode.AddChild("step");
            stepNode.SetAttribute("name", step.name);
            stepNode.SetAttribute("duration", ZynLib::DoubleToString(ZynLib::kAutoPrecision, step.duration));
        }
    }
    if (!ZynLib::CharXMLDoc::Save(root, fileName, true, true, false))
        return false;
    PersonalXMLFile::RemoveStaleVariant(fileName);
    dataLoaded_ = true;
    changed_ = false;
    return true;
}

bool ProgressTracker::SaveIfChanged() {
    ZynLib::MutexLock lock(mutex_);
    return !changed_ || SaveProgressData(kFileName);
}

void ProgressTracker::BeginType(std::string_view typeName) {
    ZynLib::MutexLock lock(mutex_);
    Finish(true);
    label_ = typeName;
    auto found = types_.find(typeName);
    if (found == types_.end())
        found = types_.emplace(std::string(typeName), Type{}).first;
    Type& type = found->second;
    currentLoaded_ = ++type.loaded;
    current_ = &type;
    index_ = -1;
    remainingTime_ = 0.0;
    for (const Step& step : type.steps)
        remainingTime_ += step.duration;
}

void ProgressTracker::StartStep(std::string_view stepName, const char* message) {
    ZynLib::MutexLock lock(mutex_);
    if (!current_)
        return;
    std::vector<Step>& steps = current_->steps;
    // The same step announced again goes on as it is: measuring it twice would split its
    // duration and report the repeat as out of order.
    if (index_ >= 0 && size_t(index_) < steps.size() && steps[size_t(index_)].name == stepName) {
        label_ = message ? std::string(message) : std::string(stepName);
        return;
    }
    const float start = index_ == -1 ? 0.0f : stepStartProgress_ + stepShare_;
    EndCurrentStep();
    label_ = message ? std::string(message) : std::string(stepName);

    const size_t at = size_t(index_);
    auto found = std::find_if(steps.begin(), steps.end(), [&](const Step& step) { return step.name == stepName; });
    const size_t position = size_t(found - steps.begin());
    if (found == steps.end()) {
        steps.insert(steps.begin() + ptrdiff_t(at), Step{std::string(stepName), 0.0});
    } else if (position > at) {
        // The list learns the order in which the steps really happen.
        std::rotate(steps.begin() + ptrdiff_t(at), found, found + 1);
    } else if (position < at) {
        const std::string name(stepName);
        Debug::Error("ProgressTracker::StartStep() called repeatedly for step '%s', progress cannot be calculated "
                     "correctly!",
                     name.c_str());
        index_ = int32_t(position);
    }

    stepStartProgress_ = start;
    const double expected = steps[size_t(index_)].duration;
    if (remainingTime_ > 0.1)
        stepShare_ = float((1.0 - start) * expected / remainingTime_);
    else
        stepShare_ = 1.0f - start;
}

void ProgressTracker::EndCurrentStep() {
    ZynLib::MutexLock lock(mutex_);
    if (!current_)
        return;
    const int64_t now = clock_();
    std::vector<Step>& steps = current_->steps;
    if (index_ == -1) {
        index_ = 0;
        stepStartNs_ = now;
        return;
    }
    if (size_t(index_) >= steps.size()) {
        index_ = int32_t(steps.size());
        return;
    }
    const double elapsed = ZynLib::NanosecondsToSeconds(now - stepStartNs_);
    stepStartNs_ = now;
    Step& step = steps[size_t(index_)];
    const double old = step.duration;
    remainingTime_ -= old;
    if (old <= 0.001) {
        step.duration = elapsed;
    } else {
        const double weight = 1.0 / (std::min<uint32_t>(currentLoaded_, 4) + 1);
        step.duration = weight * elapsed + (1.0 - weight) * old;
    }
    changed_ = true;
    ++index_;
}

void ProgressTracker::Finish(bool clear) {
    ZynLib::MutexLock lock(mutex_);
    if (current_) {
        EndCurrentStep();
        std::vector<Step>& steps = current_->steps;
        if (size_t(index_) < steps.size())
            steps.erase(steps.begin() + index_, steps.end());
    }
    if (clear) {
        label_.clear();
        current_ = nullptr;
        index_ = -1;
        stepStartNs_ = 0;
        stepStartProgress_ = 0.0f;
        stepShare_ = 0.0f;
    }
}

float ProgressTracker::GetProgress() {
    ZynLib::MutexLock lock(mutex_);
    if (!current_ || index_ == -1)
        return 0.0f;
    if (size_t(index_) >= current_->steps.size())
        return 1.0f;
    const double expected = current_->steps[size_t(index_)].duration;
    if (!(expected > 0.001))
        return stepStartProgress_;
    const double elapsed = ZynLib::NanosecondsToSeconds(clock_() - stepStartNs_);
    return stepStartProgress_ + float(std::min(0.999 * stepShare_, elapsed * stepShare_ / expected));
}

std::string ProgressTracker::GetLabel() {
    ZynLib::MutexLock lock(mutex_);
    return label_;
}

bool ProgressTracker::IsDataLoaded() {
    ZynLib::MutexLock lock(mutex_);
    return dataLoaded_;
}

bool ProgressTracker::HasChanged() {
    ZynLib::MutexLock lock(mutex_);
    return changed_;
}

std::vector<ProgressTracker::Step> ProgressTracker::GetSteps(std::string_view typeName) {
    ZynLib::MutexLock lock(mutex_);
    auto found = types_.find(typeName);
    return found == types_.end() ? std::vector<Step>{} : found->second.steps;
}

uint32_t ProgressTracker::GetLoadedCount(std::string_view typeName) {
    ZynLib::MutexLock lock(mutex_);
    auto found = types_.find(typeName);
    return found == types_.end() ? 0 : found->second.loaded;
}
