// The component tree, the event types and string lists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

// Owns the components created with it as owner and destroys them with itself, last first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    TComponent* Owner() const { return FOwner; }
    TComponent* FindComponent(const std::string& name) const;
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }

protected:
    // Destroys the owned components now, last first (a form does so before its window goes).
    void DestroyComponents();

private:
    TComponent* FOwner;
    std::string FName;
    std::vector<TComponent*> FComponents;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

struct TShiftState {
    bool Shift = false, Alt = false, Ctrl = false, Left = false, Right = false, Middle = false;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// A list of byte strings. Sort() compares without regard to case with the user's locale when
// CaseSensitive is false.
class TStringList : public TObject {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }
    int Add(std::string s);
    void Clear() { FItems.clear(); }
    bool CaseSensitive = false;
    void Sort();

private:
    std::vector<std::string> FItems;
};
