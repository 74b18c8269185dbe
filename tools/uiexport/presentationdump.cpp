// Prints a presentation file as readable source, through the runtime's own reader, so a dump
// shows exactly what the game will load.
#include <cstring>
#include <map>
#include <sstream>

#include "presentationsource.h"
#include "uiruntime/Framework/bgfdeserializer.h"
#include "uiruntime/Kernel/presentation.h"

namespace UIExport {

std::string FloatToText(float value);
const char* ElementTypeName(uint8_t type);
const char* AttributeTypeName(uint32_t type);

namespace {
using namespace Praxa;

class Dumper {
public:
    Dumper(CPresentation& p, const CArray<SElement*>& refs) : p_(p), refs_(refs) {
        for (size_t i = 0; i < refs.GetCount(); ++i) index_.emplace(refs[i], i);
    }

    std::string Run() {
        const auto info = p_.GetDisplayInfo();
        out_ << "presentation " << info.m_Width << " " << info.m_Height << " " << info.m_Mode << "\n";
        Elements();
        Contracts();
        Tracks();
        Logic();
        Parameters();
        Slides();
        return out_.str();
    }

private:
    // Appended rather than "@" + text: g++ 12 warns falsely (-Wrestrict) on that prepend.
    std::string Ref(const SElement* e) const {
        std::string ref("@");
        ref += std::to_string(index_.at(e));
        return ref;
    }

    std::string Value(uint32_t type, uint64_t raw) const {
        if (type == ATTRIBUTETYPE_STRING) {
            const auto* s = reinterpret_cast<const CString*>(uintptr_t(raw));
            return QuoteText(s ? s->GetCString() : "");
        }
        if (type == ATTRIBUTETYPE_FLOAT) {
            float f;
            const uint32_t bits = uint32_t(raw);
            std::memcpy(&f, &bits, 4);
            return FloatToText(f);
        }
        if (type == ATTRIBUTETYPE_INT32_A || type == ATTRIBUTETYPE_INT32_B) return std::to_string(int32_t(uint32_t(raw)));
        return std::to_string(uint32_t(raw));
    }

    void Attribute(const SAttribute& a) {
        const uint32_t type = uint32_t(a.m_Key.m_Type);
        out_ << "  attr #" << a.m_Key.m_Hash << " " << AttributeTypeName(type) << " " << Value(type, a.m_Value.m_Raw);
        if (a.m_Key.m_Bit31) out_ << " bit31";
        if (a.m_Key.m_Bit32) out_ << " bit32";
        out_ << "\n";
    }

    void Elements() {
        for (size_t i = 0; i < refs_.GetCount(); ++i) {
            const SElement* e = refs_[i];
            out_ << "element #" << e->m_NameHash << " " << ElementTypeName(e->m_Type);
            if (e->m_Parent) out_ << " parent=" << Ref(e->m_Parent);
            if (e->m_Association) out_ << " assoc=" << e->m_Association;
            if (!(e->m_Flags & ELEMENTFLAG_ACTIVE)) out_ << " inactive";
            if (e->IsComponent() && e->GetComponentPart()->m_ComponentValue)
                out_ << " value=" << e->GetComponentPart()->m_ComponentValue;
            out_ << "\n";
            for (uint32_t a = 0; a < e->m_AttributeCount; ++a) Attribute(e->GetAttributes()[a]);
        }
    }

    void Contracts() {
        CContractManager& contracts = p_.GetContractManager();
        for (uint32_t i = 0; i < contracts.GetContractCount(); ++i) {
            CArray<const CString*> names("names");
            const SElement* e = contracts.GetContractByIndex(i, &names);
            out_ << "contract " << Ref(e);
            for (const CString* n : names) out_ << " " << QuoteText(n->GetCString());
            out_ << "\n";
        }
    }

    void Tracks() {
        CAnimationManager& animation = p_.GetAnimationManager();
        for (uint32_t i = 0; i < animation.GetTrackCount(); ++i) {
            const STrack* t = animation.GetTrack(i);
            out_ << "track " << Ref(t->m_Element) << " #" << t->m_AttributeKey;
            if (!(t->m_State & STrack::STATE_ACTIVE)) out_ << " inactive";
            if (t->m_State & STrack::STATE_DYNAMIC) out_ << " dynamic";
            out_ << "\n";
            for (uint32_t k = 0; k < t->GetKeyCount(); ++k) {
                const SKey* key = animation.GetKey(t->m_FirstKey + k);
                out_ << "  key " << uint32_t(key->m_Time) << " " << FloatToText(key->m_Value);
                if (key->m_Control1Time != 0 || key->m_Control2Time != 0 || key->m_Control1Value != 0 ||
                    key->m_Control2Value != 0)
                    out_ << " " << uint32_t(key->m_Control1Time) << " " << FloatToText(key->m_Control1Value) << " "
                         << uint32_t(key->m_Control2Time) << " " << FloatToText(key->m_Control2Value);
                out_ << "\n";
            }
        }
    }

    void Logic() {
        CLogicManager& logic = p_.GetLogicManager();
        for (uint32_t t = 0; t < logic.GetTargetKeyCount(); ++t) {
            const STargetKey* target = logic.GetTargetKey(t);
            out_ << "trigger " << Ref(target->m_Element) << "\n";
            for (uint32_t e = 0; e < target->m_EventKeyCount; ++e) {
                const SEventKey* event = logic.GetEventKey(target->m_FirstEventKey + e);
                out_ << "  event #" << uint32_t(event->m_EventHash) << "\n";
                for (uint32_t a = 0; a < event->m_ActionCount; ++a) {
                    const SAction* action = logic.GetAction(event->m_FirstAction + a);
                    out_ << "    action " << Ref(action->m_Target) << " " << Ref(action->m_Owner) << " #" << action->m_Command;
                    const uint32_t type = (uint32_t(action->m_Argument1) >> 27) & 7;
                    if (action->m_Command == CommandHash::SetProperty && type == ATTRIBUTETYPE_STRING)
                        out_ << " #" << (uint32_t(action->m_Argument1) & 0x7FFFFFF) << " string "
                             << Value(type, action->m_Argument2) << "\n";
                    else
                        out_ << " " << uint32_t(action->m_Argument1) << " " << uint32_t(action->m_Argument2) << "\n";
                }
            }
        }
    }

    void Parameters() {
        static const uint32_t kString = HashName("string");
        CParametersManager& parameters = p_.GetParametersManager();
        for (uint32_t i = 0; i < parameters.GetCount(); ++i) {
            int32_t key = 0;
            uint64_t value = 0;
            parameters.GetParameterByIndex(i, key, value);
            if (uint32_t(key) == kString)
                out_ << "param string " << Value(ATTRIBUTETYPE_STRING, value) << "\n";
            else
                out_ << "param #" << uint32_t(key) << " " << uint32_t(value) << "\n";
        }
    }

    void Slides() {
        CSlideManager& slides = p_.GetSlideManager();
        std::map<uint32_t, const SElement*> owners;
        for (size_t i = 0; i < refs_.GetCount(); ++i)
            if (const SComponentPart* c = refs_[i]->GetComponentPart())
                for (uint32_t s = 0; s < c->m_SlideCount; ++s) owners.emplace(c->m_FirstSlide + s, refs_[i]);
        for (uint32_t i = 0; i < slides.GetSlideCount(); ++i) {
            const SSlideEntry* slide = slides.GetSlideEntry(i, 0);
            char name[17] = {};
            std::memcpy(name, slide->m_Name, 16);
            out_ << "slide " << Ref(owners.at(i)) << " " << QuoteText(name) << " flags=" << (slide->m_Flags & 0x1F)
                 << " start=" << uint32_t(slide->m_StartTime) << " end=" << uint32_t(slide->m_EndTime) << "\n";
            slides.VisitRecords(*slide, [&](const SSlideElementHeader& header, const uint8_t* body) {
                out_ << "  on " << Ref(header.m_Element);
                if (!(header.m_ActionCount & SSlideElementHeader::ACTIVE_BIT)) out_ << " inactive";
                out_ << "\n";
                const uint32_t attributes = header.m_AttributeCount & SSlideElementHeader::COUNT_MASK;
                for (uint32_t a = 0; a < attributes; ++a) {
                    SAttribute attribute;
                    std::memcpy(&attribute, body + 16 * a, sizeof attribute);
                    out_ << "  ";
                    Attribute(attribute);
                }
                const uint32_t actions = header.m_ActionCount & SSlideElementHeader::COUNT_MASK;
                for (uint32_t a = 0; a < actions; ++a) {
                    uint16_t action;
                    std::memcpy(&action, body + 16 * attributes + 2 * a, 2);
                    out_ << "    " << ((action & CSlideManager::ACTION_ANIMATION) ? "anim " : "logic ") << (action >> 2)
                         << ((action & CSlideManager::ACTION_ON) ? " on" : " off") << "\n";
                }
            });
        }
    }

    CPresentation& p_;
    const CArray<SElement*>& refs_;
    std::map<const SElement*, size_t> index_;
    std::ostringstream out_;
};
}  // namespace

bool DumpPresentation(const std::vector<uint8_t>& bytes, std::string& text, std::string& error) {
    CPresentation presentation("dump", 0);
    CBGFDeserializer reader;
    if (!reader.ImportBytes(bytes.data(), bytes.size(), presentation)) {
        error = "the presentation file does not load";
        return false;
    }
    text = Dumper(presentation, reader.GetElementRefs()).Run();
    return true;
}

}  // namespace UIExport
