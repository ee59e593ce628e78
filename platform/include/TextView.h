// BTextView: one line of editable UTF-8 text with a caret and a selection.
//
// The user types, selects with the mouse or with Shift and the arrow keys, moves with the
// arrows, Home and End, deletes with Backspace and Delete, and copies, cuts and pastes through
// the desktop's clipboard (Control+C, X, V; Control+A selects everything). Line breaks that
// arrive by paste become spaces. SetMaxBytes() limits the text's length in bytes and
// DisallowChar() refuses characters as they are typed or pasted. Every change of the text, by
// the user or by SetText(), goes through the InsertText() and DeleteText() hooks.
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <View.h>

#include <memory>
#include <string>
#include <vector>

class BMessageRunner;

class VELMOOR_EXPORT BTextView : public BView
{
public:
    BTextView(const char* name, uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    ~BTextView() override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void FrameResized(float width, float height) override;
    // B_COPY, B_CUT, B_PASTE and B_SELECT_ALL do what their keys do.
    void MessageReceived(BMessage* message) override;

    void SetText(const char* text);
    void SetText(const char* text, int32 length);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return static_cast<int32>(fText.size()); }

    // Replaces the selection with text, as typing does, within the limits of the view.
    void Insert(const char* text);
    void Insert(int32 offset, const char* text, int32 length);
    void Delete();
    void Delete(int32 start, int32 finish);

    // Offsets are in bytes and are moved to the nearest character start.
    void Select(int32 start, int32 finish);
    void GetSelection(int32* start, int32* finish) const;
    void SelectAll();

    // The longest text in bytes; text beyond it is cut at a character boundary.
    void SetMaxBytes(int32 max);
    int32 MaxBytes() const { return fMaxBytes; }
    // Characters (Unicode code points) that typing and pasting refuse.
    void DisallowChar(uint32 character);
    void AllowChar(uint32 character);

    void MakeEditable(bool editable = true);
    bool IsEditable() const { return fEditable; }
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const { return fSelectable; }

    void Copy();
    void Cut();
    void Paste();

    // Where the text is drawn, in the view's coordinates.
    void SetTextRect(BRect rect);
    BRect TextRect() const { return fTextRect; }
    // The offset of the character boundary nearest to the point, and the point at the left of
    // the character at offset on the baseline.
    int32 OffsetAt(BPoint point) const;
    BPoint PointAt(int32 offset, float* height = nullptr) const;
    // Scrolls the text sideways so that the offset is in view.
    void ScrollToOffset(int32 offset);

protected:
    // Change hooks: the base inserts or removes the bytes; subclasses call it and may react.
    virtual void InsertText(const char* text, int32 length, int32 offset);
    virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
    void _Init(BRect textRect);
    int32 _NextOffset(int32 offset) const;
    bool _Shaped() const;
    float _CaretPosition(int32 offset) const;
    int32 _NearestOffset(float x) const;
    int32 _PreviousOffset(int32 offset) const;
    int32 _WordStart(int32 offset) const;
    int32 _WordEnd(int32 offset) const;
    // What may go in: line breaks made spaces, refused characters dropped, cut to room bytes.
    std::string _Filter(const char* text, int32 length, int32 room) const;
    void _ReplaceSelection(const std::string& text);
    void _MoveCaret(int32 offset, bool extend);
    void _OfferSelection();
    void _StartBlinking();
    void _StopBlinking();
    void _InvalidateText();
    void _DrawShaped(const font_height& height, float baseline, bool focused);

    std::string fText;
    int32 fSelectionStart = 0;
    int32 fSelectionEnd = 0;
    // The fixed end of a selection made with Shift or by dragging.
    int32 fAnchor = 0;
    int32 fMaxBytes = INT32_MAX;
    bool _IsDisallowed(uint32 character) const;

    std::vector<uint32> fDisallowed; // sorted
    bool fEditable = true;
    bool fSelectable = true;
    BRect fTextRect;
    bool fTextRectSet = false;
    float fScrollX = 0;
    bool fTracking = false;
    bool fCaretVisible = true;
    std::unique_ptr<BMessageRunner> fBlinker;
};

#endif // _TEXT_VIEW_H
