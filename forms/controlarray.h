#pragma once
// Control arrays: elements are loaded and unloaded at run time; element 0 is the hidden
// template whose properties a newly loaded element copies (hidden until shown).
#include "forms/events.h"
#include "forms/label.h"
#include "platform/errors.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace forms {

template <class T>
class ControlArray {
public:
    using Copier = std::function<std::unique_ptr<T>(T& templ, int index)>;

    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    void setCopier(Copier c) { copier_ = std::move(c); }
    void setTemplate(std::unique_ptr<T> element0) { items_[0] = std::move(element0); }

    bool exists(int i) const { return items_.count(i) != 0; }
    T& operator()(int i) const {
        auto it = items_.find(i);
        if (it == items_.end())
            platform::raise(340, QStringLiteral("Control array element '%1' doesn't exist").arg(i));
        return *it->second;
    }
    T* get(int i) const {
        auto it = items_.find(i);
        return it == items_.end() ? nullptr : it->second.get();
    }
    void Load(int i) {
        if (exists(i)) platform::raise(360, QStringLiteral("Object already loaded"));
        if (i < 0 || i > 32767) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        items_[i] = copier_(*items_.at(0), i);
    }
    void Unload(int i) {
        if (i == 0) platform::raise(362, QStringLiteral("Can't unload controls created at design time"));
        items_.erase(i);
    }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int Count() const { return int(items_.size()); }
    std::vector<int> indexes() const {
        std::vector<int> v;
        for (auto& [k, _] : items_) v.push_back(k);
        return v;
    }

private:
    std::map<int, std::unique_ptr<T>> items_;
    Copier copier_;
};

// An array of windowless labels, with the events of its elements raised with their index.
class LabelArray : public ControlArray<Label> {
public:
    explicit LabelArray(PictureBox* container);
    Label& add0() { return (*this)(0); }  // the template

    IndexedMouseHandler MouseDown, MouseMove, MouseUp;
    IndexedHandler Click, DblClick;
};

}  // namespace forms
