#pragma once
// Control arrays: elements are loaded and unloaded at run time; element 0 is the hidden
// template whose properties a newly loaded element copies (hidden until shown).
#include "forms/events.h"
#include "forms/label.h"
#include "platform/errors.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace forms {

template <class T>
class ControlArray {
public:
    using Copier = std::function<std::unique_ptr<T>(T& templ, int index)>;

    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    ~ControlArray() {
        // The newest first and the template last, the reverse of how they came.
        for (std::size_t i = items_.size(); i-- > 0;) items_[i].reset();
    }

    void setCopier(Copier c) { copier_ = std::move(c); }
    void setTemplate(std::unique_ptr<T> element0) { put(0, std::move(element0)); }

    bool exists(int i) const { return get(i) != nullptr; }
    T& operator()(int i) const {
        T* item = get(i);
        if (!item) platform::raise(340, QStringLiteral("Control array element '%1' doesn't exist").arg(i));
        return *item;
    }
    T* get(int i) const { return i >= 0 && std::size_t(i) < items_.size() ? items_[std::size_t(i)].get() : nullptr; }
    void Load(int i) {
        if (exists(i)) platform::raise(360, QStringLiteral("Object already loaded"));
        if (i < 0 || i > 32767) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        T* templ = get(0);
        if (!templ) throw std::out_of_range("control array without its template");
        put(i, copier_(*templ, i));
    }
    void Unload(int i) {
        if (i == 0) platform::raise(362, QStringLiteral("Can't unload controls created at design time"));
        if (!exists(i)) return;
        std::unique_ptr<T> gone = std::move(items_[std::size_t(i)]);
        --count_;
        while (ubound_ >= 0 && !items_[std::size_t(ubound_)]) --ubound_;
        gone.reset();
    }
    int UBound() const { return ubound_; }
    int LBound() const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]) return int(i);
        return 0;
    }
    int Count() const { return count_; }
    std::vector<int> indexes() const {
        std::vector<int> v;
        v.reserve(std::size_t(count_));
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]) v.push_back(int(i));
        return v;
    }

private:
    void put(int i, std::unique_ptr<T> item) {
        if (std::size_t(i) >= items_.size()) items_.resize(std::size_t(i) + 1);
        std::unique_ptr<T>& slot = items_[std::size_t(i)];
        count_ += int(bool(item)) - int(bool(slot));
        slot = std::move(item);
        if (slot && i > ubound_) ubound_ = i;
        while (ubound_ >= 0 && !items_[std::size_t(ubound_)]) --ubound_;
    }

    // By index, null where no element is loaded: the fields are looked up by their number all the
    // time, and a card has thousands of them.
    std::vector<std::unique_ptr<T>> items_;
    int count_ = 0;
    int ubound_ = -1;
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
