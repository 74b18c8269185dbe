// zynlib/containers/db.cpp
#include "zynlib/containers/db.h"

namespace ZynLib {

const std::string& InfoLibraryEntry::EmptyText() {
    static const std::string empty;
    return empty;
}

template <MemType Category>
DBDataItem<Category>::DBDataItem(std::string_view id, std::string_view rawName, std::string_view name,
                                 std::string_view rawDescription, std::string_view description,
                                 uint32_t sourceExtension)
    : key_(id),
      id_(id),
      rawName_(rawName),
      name_(name),
      rawDescription_(rawDescription),
      description_(description),
      sourceExtension_(sourceExtension) {}

template <MemType Category>
DBDataItem<Category>::DBDataItem(DBDataItemFields fields)
    : key_(std::string_view(fields.id)),
      id_(std::move(fields.id)),
      rawName_(std::move(fields.rawName)),
      name_(std::move(fields.name)),
      rawDescription_(std::move(fields.rawDescription)),
      description_(std::move(fields.description)),
      sourceExtension_(fields.sourceExtension) {}

template <MemType Category>
void DBDataItem<Category>::SetID(std::string_view id) {
    key_ = SimpleHashString(id);
    id_ = id;
}

template <MemType Category>
uint32_t DBDataItem<Category>::GetSourceExtension() const {
    return sourceExtension_;
}

template <MemType Category>
DBDataItem<Category>::~DBDataItem() = default;

template <MemType Category>
const std::string& DBDataItem<Category>::GetID() const {
    return id_;
}

template <MemType Category>
const std::string& DBDataItem<Category>::GetRawName() const {
    return rawName_;
}

template <MemType Category>
const std::string& DBDataItem<Category>::GetName() const {
    return name_;
}

template <MemType Category>
const std::string& DBDataItem<Category>::GetRawDescription() const {
    return rawDescription_;
}

template <MemType Category>
const std::string& DBDataItem<Category>::GetDescription() const {
    return description_;
}

template class DBDataItem<MemCategory(3)>;
template class DBDataItem<MemCategory(15)>;
template class DBDataItem<MemCategory(19)>;
template class DBDataItem<MemCategory(34)>;
template class DBDataItem<MemCategory(39)>;

}  // namespace ZynLib
