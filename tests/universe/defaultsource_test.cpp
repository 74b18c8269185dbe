// Default sources: the class check of the accessors, the fallback to the class default
// sources and the answer of a source that holds no record.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "logcapture.h"
#include "universe/classdefaultsource.h"
#include "universe/componentclass.h"

namespace {

// A source of any class number, with or without a record.
class TestSource final : public U::DefaultSource {
public:
    TestSource(int32_t classID, std::string name) : classID_(classID), name_(std::move(name)) {}
    bool IsMacro() const override { return true; }
    bool IsTemplateComponent() const override { return false; }
    int32_t GetClassID() const override { return classID_; }
    const std::string& GetName() const override { return name_; }
    const U::ComponentXMLNode* GetProperties() const override { return nullptr; }

private:
    int32_t classID_;
    std::string name_;
};

const U::Component::Defaults& ClassRecord(U::ComponentClassID id) {
    return U::ClassDefaultSource::Find(int32_t(id))->GetComponentDefaults();
}

TEST(ClassDefaultSource, EveryClassIdHasASourceOfItsClassWithARecord) {
    for (int32_t k = 0; k <= U::kLastComponentClass; ++k) {
        const U::ClassDefaultSource* source = U::ClassDefaultSource::Find(k);
        ASSERT_NE(source, nullptr) << k;
        EXPECT_EQ(source->GetClassID(), k);
        EXPECT_EQ(source->GetName(), U::GetComponentClassName(k));
        EXPECT_TRUE(source->HasComponentDefaults()) << k;
    }
    for (int32_t bad : {-1, U::kLastComponentClass + 1, U::ComponentClassNone, 1 << 30})
        EXPECT_EQ(U::ClassDefaultSource::Find(bad), nullptr) << bad;
}

TEST(DefaultSource, SourceWithoutRecordAnswersTheClassDefaultRecord) {
    TestSource ship(int32_t(U::ComponentClassID::Ship), "ship_without_record");
    ASSERT_FALSE(ship.HasComponentDefaults());
    TestLog::Capture log;
    EXPECT_EQ(&ship.GetComponentDefaults(), &ClassRecord(U::ComponentClassID::Component));
    EXPECT_TRUE(log.Messages().empty()) << "a derived class passes the check silently";

    ship.CreateDefaults();
    EXPECT_NE(&ship.GetComponentDefaults(), &ClassRecord(U::ComponentClassID::Component));
}

TEST(DefaultSource, ClassOutsideTheTableLogsAndAnswersTheClassDefault) {
    for (int32_t bad : {U::ComponentClassNone, 500, -3}) {
        TestSource source(bad, "odd_macro");
        source.CreateDefaults();
        TestLog::Capture log;
        EXPECT_EQ(&source.GetComponentDefaults(), &ClassRecord(U::ComponentClassID::Component)) << bad;
        EXPECT_TRUE(log.Heard("Invalid defaults class requested. Default source class is '' but requested defaults "
                              "class is 'component' in default source 'odd_macro'."))
            << bad;
    }
}

TEST(DefaultSource, FallbackFormWithNoSourceAnswersSilently) {
    TestLog::Capture log;
    EXPECT_EQ(&U::DefaultSource::GetComponentDefaultsOrFallback(nullptr), &ClassRecord(U::ComponentClassID::Component));
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
