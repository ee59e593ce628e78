/*
 * Edits, draws and scrolls a single line of UTF-8 text. Positions are byte offsets into fText, and
 * the selection is kept with its start not after its end, while fAnchor marks the end that stays
 * put when it is extended. Key and mouse handlers turn input into offsets, then use _MoveCaret to
 * change the selection or _ReplaceSelection to change the text. The bytes themselves change in
 * InsertText and DeleteText, which subclasses can override to notice edits. ScrollToOffset then
 * shifts fScrollX to keep the caret in view. Text that needs shaping takes its own path for
 * drawing and hit testing, because its visual order can differ from its byte order.
 */
#include <TextView.h>

#include <ControlLook.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Region.h>
#include <Window.h>

#include "interface/Clipboard.h"
#include "interface/drawing/FontEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32 kMsgBlink = '_TVB';
// In microseconds: the caret is shown for 0.53 seconds, then hidden for as long.
constexpr bigtime_t kBlinkInterval = 530000;

bool IsContinuation(char byte)
{
    // Bytes after the first of a UTF-8 sequence have the top bits 10, so they lie between 0x80 and
    // 0xBF.
    return (static_cast<uint8>(byte) & 0xC0) == 0x80;
}

// The code point starting at text[offset] and its length in bytes; a broken sequence counts
// as one byte.
uint32 DecodeAt(const std::string& text, size_t offset, size_t* length)
{
    // The offset must lie inside the text. The lead byte gives the length, and a stray
    // continuation byte counts as a character of its own.
    uint8 first = static_cast<uint8>(text[offset]);
    size_t count = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken as one byte, which keeps the loops below
    // inside the string.
    if (offset + count > text.size())
        count = 1;
    for (size_t i = 1; i < count; i++) {
        if (!IsContinuation(text[offset + i])) {
            count = 1;
            break;
        }
    }
    *length = count;
    if (count == 1)
        return first;
    // The shift leaves the lead byte's payload: for the bytes C3 A9 the mask is 0x1F, which gives
    // 3, and (3 << 6) | 0x29 is 0xE9.
    uint32 code = first & (0x7F >> count);
    for (size_t i = 1; i < count; i++)
        code = (code << 6) | (static_cast<uint8>(text[offset + i]) & 0x3F);
    return code;
}

bool IsWordCharacter(uint32 code)
{
    // Everything outside ASCII counts as part of a word, non-ASCII punctuation and spaces
    // included.
    return code >= 0x80 || (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
           (code >= 'A' && code <= 'Z') || code == '_';
}

uint32 CurrentModifiers(BView* view)
{
    // The event's own record is preferred because the keys may have changed while it waited in the
    // queue; modifiers() tells their present state.
    BMessage* message = view->Window() != nullptr ? view->Window()->CurrentMessage() : nullptr;
    int32 mods = 0;
    if (message != nullptr && message->FindInt32("modifiers", &mods) == B_OK)
        return static_cast<uint32>(mods);
    return modifiers();
}

} // namespace

BTextView::BTextView(const char* name, uint32 flags) : BView(name, flags | B_FRAME_EVENTS)
{
    _Init(BRect());
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS)
{
    _Init(textRect);
    // Without a valid rectangle the text area follows the view's bounds on attaching and resizing.
    fTextRectSet = textRect.IsValid();
}

BTextView::~BTextView() = default;

void BTextView::_Init(BRect textRect)
{
    fTextRect = textRect.IsValid() ? textRect : Bounds();
    SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
    SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
    SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
}

void BTextView::AttachedToWindow()
{
    BView::AttachedToWindow();
    if (!fTextRectSet)
        fTextRect = Bounds();
    // A view that got the focus before it had a window could not start the blinking then, so it
    // starts here.
    if (IsFocus())
        _StartBlinking();
}

void BTextView::DetachedFromWindow()
{
    _StopBlinking();
    BView::DetachedFromWindow();
}

void BTextView::FrameResized(float width, float height)
{
    if (!fTextRectSet)
        fTextRect = Bounds();
    // A narrower view could leave the caret outside the text rectangle.
    ScrollToOffset(fSelectionEnd);
    BView::FrameResized(width, height);
}

void BTextView::SetTextRect(BRect rect)
{
    fTextRect = rect;
    // Passing an invalid rectangle goes back to following the bounds.
    fTextRectSet = rect.IsValid();
    if (!fTextRectSet)
        fTextRect = Bounds();
    _InvalidateText();
}

// #pragma mark - drawing

void BTextView::Draw(BRect)
{
    font_height height;
    GetFontHeight(&height);
    float baseline = PointAt(0).y;
    // Focus alone is enough to show a selection; the accent color and the caret also need the
    // window to be active.
    bool focused = IsFocus() && Window() != nullptr && Window()->IsActive();

    // The clipping, colors and drawing mode set below last until PopState, which both ways out of
    // this method must reach.
    PushState();
    BRegion clip(fTextRect);
    ConstrainClippingRegion(&clip);

    // Shaped text is drawn whole (a part drawn alone would lose its joins and order), and a
    // selection in it is the clusters it holds, which bidirectional text may split apart.
    if (_Shaped()) {
        _DrawShaped(height, baseline, focused);
        PopState();
        return;
    }

    // The selection shows while the view has the focus, greyed while its window is inactive.
    if (fSelectionStart != fSelectionEnd && fSelectable && IsFocus()) {
        BPoint from = PointAt(fSelectionStart);
        BPoint to = PointAt(fSelectionEnd);
        rgb_color selection =
            focused ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : tint_color(ViewColor(), 1.22f);
        SetHighColor(selection);
        // A rectangle includes its right edge, hence the - 1: a selection between x = 10 and x =
        // 30 fills columns 10 to 29.
        FillRect(BRect(from.x, baseline - std::ceil(height.ascent), to.x - 1,
                       baseline + std::ceil(height.descent) - 1));
    }

    SetDrawingMode(B_OP_OVER);
    rgb_color textColor = ui_color(B_DOCUMENT_TEXT_COLOR);
    // The text is dimmed only when both are off, which is the state a disabled BTextControl puts
    // its field in.
    if (!fEditable && !fSelectable)
        textColor = tint_color(textColor, B_LIGHTEN_1_TINT);
    SetHighColor(textColor);
    float x = fTextRect.left - fScrollX;
    if (fSelectionStart == fSelectionEnd || !focused || !fSelectable) {
        DrawString(fText.c_str(), BPoint(x, baseline));
    } else {
        // The selected part in the text color that goes on the accent.
        DrawString(fText.c_str(), fSelectionStart, BPoint(x, baseline));
        SetHighColor(ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR));
        DrawString(fText.c_str() + fSelectionStart, fSelectionEnd - fSelectionStart,
                   PointAt(fSelectionStart));
        SetHighColor(textColor);
        DrawString(fText.c_str() + fSelectionEnd, TextLength() - fSelectionEnd,
                   PointAt(fSelectionEnd));
    }

    // The caret stands for an empty selection and is left out while text is selected.
    if (focused && fEditable && fCaretVisible && fSelectionStart == fSelectionEnd) {
        BPoint caret = PointAt(fSelectionEnd);
        SetDrawingMode(B_OP_COPY);
        SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
        StrokeLine(BPoint(caret.x, baseline - std::ceil(height.ascent)),
                   BPoint(caret.x, baseline + std::ceil(height.descent) - 1));
    }
    PopState();
}

void BTextView::_DrawShaped(const font_height& height, float baseline, bool focused)
{
    BFont font;
    GetFont(&font);
    std::shared_ptr<velmoor::FontFace> face = font._Face();
    if (!face)
        return;
    float x = fTextRect.left - fScrollX;
    float top = baseline - std::ceil(height.ascent);
    float bottom = baseline + std::ceil(height.descent) - 1;
    velmoor::TextLayout layout = face->Layout(fText.c_str(), TextLength());
    BRegion selected;
    if (fSelectionStart != fSelectionEnd && fSelectable && IsFocus()) {
        for (const velmoor::TextCluster& cluster : layout.clusters) {
            // Clusters and the selection are half-open ranges. A cluster from 2 to 4 with a
            // selection from 3 to 6 overlaps and is highlighted whole, since part of a cluster
            // cannot be drawn alone.
            if (cluster.end <= fSelectionStart || cluster.start >= fSelectionEnd)
                continue;
            float left = std::round(x + cluster.left);
            // Taking one off after rounding makes neighbors meet without overlap: 10.4 to 18.6
            // fills 10 to 18, and a cluster starting at 18.6 begins at 19. Clusters that end up
            // with no width are skipped.
            float right = std::round(x + cluster.right) - 1;
            if (right >= left)
                selected.Include(BRect(left, top, right, bottom));
        }
        // Cut to the text rectangle, because the region becomes the clip further down in place of
        // the one Draw set.
        BRegion room(fTextRect);
        selected.IntersectWith(&room);
        SetHighColor(focused ? ui_color(B_CONTROL_HIGHLIGHT_COLOR)
                             : tint_color(ViewColor(), 1.22f));
        FillRegion(&selected);
    }
    SetDrawingMode(B_OP_OVER);
    rgb_color textColor = ui_color(B_DOCUMENT_TEXT_COLOR);
    if (!fEditable && !fSelectable)
        textColor = tint_color(textColor, B_LIGHTEN_1_TINT);
    SetHighColor(textColor);
    DrawString(fText.c_str(), BPoint(x, baseline));
    if (focused && selected.CountRects() > 0) {
        // The whole string is drawn a second time in the selected color and shows only inside the
        // selection, so the letters keep their joins.
        ConstrainClippingRegion(&selected);
        SetHighColor(ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR));
        DrawString(fText.c_str(), BPoint(x, baseline));
        BRegion clip(fTextRect);
        ConstrainClippingRegion(&clip);
    }
    if (focused && fEditable && fCaretVisible && fSelectionStart == fSelectionEnd) {
        BPoint caret = PointAt(fSelectionEnd);
        SetDrawingMode(B_OP_COPY);
        SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
        StrokeLine(BPoint(caret.x, top), BPoint(caret.x, bottom));
    }
}

void BTextView::_InvalidateText()
{
    if (Window() != nullptr)
        Invalidate(fTextRect);
}

// #pragma mark - geometry

BPoint BTextView::PointAt(int32 offset, float* lineHeight) const
{
    offset = std::clamp(offset, int32(0), TextLength());
    font_height height;
    GetFontHeight(&height);
    float textHeight = std::ceil(height.ascent) + std::ceil(height.descent);
    // The line is centered in the rectangle and the returned y is its baseline, not its top. With
    // the top at 0, a Height() of 18, an ascent of 12 and a descent of 3, this is floor((19 - 15)
    // / 2) + 12 = 14.
    float baseline = fTextRect.top + std::floor((fTextRect.Height() + 1 - textHeight) / 2) +
                     std::ceil(height.ascent);
    if (lineHeight != nullptr)
        *lineHeight = textHeight;
    float x = fTextRect.left - fScrollX + _CaretPosition(offset);
    // Whole pixels keep the caret and the edges of the selection sharp.
    return BPoint(std::round(x), baseline);
}

int32 BTextView::OffsetAt(BPoint point) const
{
    float x = point.x - (fTextRect.left - fScrollX);
    // Visual positions of shaped text need not grow with the offset: the nearest caret wins.
    if (_Shaped())
        return _NearestOffset(x);
    if (x <= 0)
        return 0;
    int32 offset = 0;
    float previous = 0;
    while (offset < TextLength()) {
        int32 next = _NextOffset(offset);
        float width = StringWidth(fText.c_str(), next);
        // The middle of a character decides between its two sides. With characters 8 wide, x = 3
        // is below 4 and gives the first offset; x = 5 is not, but is below 12 and gives the
        // second.
        if (x < (previous + width) / 2)
            return offset;
        previous = width;
        offset = next;
    }
    return TextLength();
}

bool BTextView::_Shaped() const
{
    BFont font;
    GetFont(&font);
    std::shared_ptr<velmoor::FontFace> face = font._Face();
    return face && face->NeedsShaping(fText.c_str(), TextLength());
}

// The distance from the start of the text, before scrolling. Callers that need a place in the view
// add the text rectangle's left edge and subtract fScrollX.
float BTextView::_CaretPosition(int32 offset) const
{
    offset = std::clamp(offset, int32(0), TextLength());
    if (!_Shaped())
        return StringWidth(fText.c_str(), offset);
    BFont font;
    GetFont(&font);
    std::shared_ptr<velmoor::FontFace> face = font._Face();
    return face ? face->CaretPosition(fText.c_str(), TextLength(), offset) : 0;
}

int32 BTextView::_NearestOffset(float x) const
{
    int32 best = 0;
    float bestDistance = std::abs(_CaretPosition(0) - x);
    // The end of the text is tested before the loop stops, and an empty text stops after one pass.
    // On a tie the lower offset stays, since a later one must be strictly nearer.
    for (int32 offset = _NextOffset(0);; offset = _NextOffset(offset)) {
        float distance = std::abs(_CaretPosition(offset) - x);
        if (distance < bestDistance) {
            best = offset;
            bestDistance = distance;
        }
        if (offset >= TextLength())
            break;
    }
    return best;
}

void BTextView::ScrollToOffset(int32 offset)
{
    float room = fTextRect.Width() + 1;
    float caret = _CaretPosition(offset);
    float total = StringWidth(fText.c_str());
    float scroll = fScrollX;
    // Two pixels are kept free at the right for the caret. With room for 100 and the caret at 150,
    // the scroll becomes 52 and the caret shows at 98.
    if (caret - scroll > room - 2)
        scroll = caret - room + 2;
    if (caret - scroll < 0)
        scroll = caret;
    // No empty room at the right while there is text scrolled out at the left.
    scroll = std::max(0.0f, std::min(scroll, std::max(0.0f, total - room + 2)));
    if (scroll != fScrollX) {
        fScrollX = scroll;
        _InvalidateText();
    }
}

// #pragma mark - text

int32 BTextView::_NextOffset(int32 offset) const
{
    if (offset >= TextLength())
        return TextLength();
    // Marks and joined sequences go with the character they belong to.
    return velmoor::NextGraphemeBoundary(fText.c_str(), TextLength(), offset);
}

int32 BTextView::_PreviousOffset(int32 offset) const
{
    if (offset <= 0)
        return 0;
    return velmoor::PreviousGraphemeBoundary(fText.c_str(), TextLength(), offset);
}

int32 BTextView::_WordStart(int32 offset) const
{
    // Steps back whole characters while the one before is part of a word: in "ab cd" offset 5
    // leads to 3, and offset 3 stays, as a space comes before it.
    while (offset > 0) {
        int32 previous = _PreviousOffset(offset);
        size_t length;
        if (!IsWordCharacter(DecodeAt(fText, previous, &length)))
            break;
        offset = previous;
    }
    return offset;
}

int32 BTextView::_WordEnd(int32 offset) const
{
    // Looks at the character after the offset, so an offset in front of a space is already the
    // end: in "ab cd" 0 leads to 2, and 2 stays.
    while (offset < TextLength()) {
        size_t length;
        if (!IsWordCharacter(DecodeAt(fText, offset, &length)))
            break;
        offset += static_cast<int32>(length);
    }
    return offset;
}

void BTextView::SetText(const char* text)
{
    // A null text counts as empty and clears the view.
    SetText(text, text != nullptr ? static_cast<int32>(strlen(text)) : 0);
}

// The byte limit applies here, but the filter for control and disallowed characters does not; that
// belongs to Insert and pasting.
void BTextView::SetText(const char* text, int32 length)
{
    if (!fText.empty())
        DeleteText(0, TextLength());
    std::string kept(text != nullptr ? text : "", text != nullptr ? std::max(length, 0) : 0);
    // Within the byte limit, cut at a character boundary.
    if (static_cast<int32>(kept.size()) > fMaxBytes) {
        size_t end = fMaxBytes;
        // kept[end] is the first byte to be dropped; if it continues a character, that character
        // has to go whole. For the bytes 61 C3 A9 and a limit of 2, the cut moves from 2 to 1 and
        // leaves "a".
        while (end > 0 && IsContinuation(kept[end]))
            end--;
        kept.resize(end);
    }
    if (!kept.empty())
        InsertText(kept.c_str(), static_cast<int32>(kept.size()), 0);
    fSelectionStart = fSelectionEnd = fAnchor = TextLength();
    // Starting from 0 drops the old text's scroll position before the new one is worked out.
    fScrollX = 0;
    ScrollToOffset(fSelectionEnd);
    _InvalidateText();
}

// Changes the bytes and asks for a redraw, nothing more: the byte limit, the filter and the
// selection are the caller's work, and length must not be negative.
void BTextView::InsertText(const char* text, int32 length, int32 offset)
{
    offset = std::clamp(offset, int32(0), TextLength());
    fText.insert(static_cast<size_t>(offset), text, static_cast<size_t>(length));
    _InvalidateText();
}

void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
    fromOffset = std::clamp(fromOffset, int32(0), TextLength());
    // An end before the start is raised to the start, so a reversed range deletes nothing. Callers
    // must bring the selection back into range afterwards.
    toOffset = std::clamp(toOffset, fromOffset, TextLength());
    fText.erase(static_cast<size_t>(fromOffset), static_cast<size_t>(toOffset - fromOffset));
    _InvalidateText();
}

// Makes outside text fit for a single line; room is the number of bytes the result may take.
std::string BTextView::_Filter(const char* text, int32 length, int32 room) const
{
    std::string source(text, static_cast<size_t>(std::max(length, 0)));
    std::string result;
    size_t offset = 0;
    while (offset < source.size()) {
        size_t count;
        uint32 code = DecodeAt(source, offset, &count);
        std::string piece = source.substr(offset, count);
        offset += count;
        // Line breaks and tabs become spaces, so "\r\n" gives two; other control characters are
        // dropped. The space is then checked against the disallowed list like any other character.
        if (code == '\n' || code == '\r' || code == '\t') {
            code = ' ';
            piece = " ";
        } else if (code < 0x20 || code == 0x7F) {
            continue;
        }
        if (_IsDisallowed(code))
            continue;
        // Stops at the first character that does not fit instead of trying shorter ones after it,
        // so nothing is left out in the middle. With room for 3 bytes, an "a" and one two-byte
        // letter fit, and a second such letter ends the text.
        if (static_cast<int32>(result.size() + piece.size()) > room)
            break;
        result += piece;
    }
    return result;
}

// The common way to change text at the selection; an empty text just deletes it. The text must
// already be filtered and within the limit, as neither is checked here.
void BTextView::_ReplaceSelection(const std::string& text)
{
    int32 start = fSelectionStart;
    if (fSelectionEnd > fSelectionStart)
        DeleteText(fSelectionStart, fSelectionEnd);
    if (!text.empty())
        InsertText(text.c_str(), static_cast<int32>(text.size()), start);
    fSelectionStart = fSelectionEnd = fAnchor = start + static_cast<int32>(text.size());
    fCaretVisible = true;
    ScrollToOffset(fSelectionEnd);
    _InvalidateText();
}

void BTextView::Insert(const char* text)
{
    if (text == nullptr)
        return;
    // The selected bytes are about to go and count as free: with a limit of 10, a length of 9 and
    // 4 bytes selected, there is room for 5.
    int32 room = fMaxBytes - (TextLength() - (fSelectionEnd - fSelectionStart));
    _ReplaceSelection(_Filter(text, static_cast<int32>(strlen(text)), room));
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
    if (text == nullptr)
        return;
    // Collapsing the selection first makes this an insertion that replaces nothing, and moves the
    // offset to the start of a character.
    Select(offset, offset);
    _ReplaceSelection(_Filter(text, length, fMaxBytes - TextLength()));
}

void BTextView::Delete()
{
    if (fSelectionStart != fSelectionEnd)
        _ReplaceSelection(std::string());
}

void BTextView::Delete(int32 start, int32 finish)
{
    Select(start, finish);
    Delete();
}

void BTextView::Select(int32 start, int32 finish)
{
    auto snap = [this](int32 offset) {
        offset = std::clamp(offset, int32(0), TextLength());
        // An offset inside a character moves back to its first byte, so that a later deletion or
        // copy cannot split it.
        while (offset > 0 && offset < TextLength() && IsContinuation(fText[offset]))
            offset--;
        return offset;
    };
    start = snap(start);
    finish = snap(finish);
    if (finish < start)
        std::swap(start, finish);
    fSelectionStart = start;
    fSelectionEnd = finish;
    // Extending with Shift afterwards keeps the lower end fixed, whichever order the arguments
    // came in.
    fAnchor = start;
    ScrollToOffset(finish);
    _InvalidateText();
}

void BTextView::GetSelection(int32* start, int32* finish) const
{
    if (start != nullptr)
        *start = fSelectionStart;
    if (finish != nullptr)
        *finish = fSelectionEnd;
}

void BTextView::SelectAll()
{
    Select(0, TextLength());
}

void BTextView::SetMaxBytes(int32 max)
{
    fMaxBytes = std::max(max, int32(0));
    if (TextLength() > fMaxBytes) {
        int32 end = fMaxBytes;
        // Text already there is cut at a character boundary, as in SetText. The selection is set
        // after the deletion because it may point past the new end.
        while (end > 0 && IsContinuation(fText[end]))
            end--;
        DeleteText(end, TextLength());
        Select(std::min(fSelectionStart, end), std::min(fSelectionEnd, end));
    }
}

// A sorted list, not a set: a field that takes only digits disallows some 200 characters.
void BTextView::DisallowChar(uint32 character)
{
    // Inserting at the lower bound keeps the list sorted and free of duplicates, which the binary
    // search in _IsDisallowed depends on.
    auto at = std::lower_bound(fDisallowed.begin(), fDisallowed.end(), character);
    if (at == fDisallowed.end() || *at != character)
        fDisallowed.insert(at, character);
}

void BTextView::AllowChar(uint32 character)
{
    auto at = std::lower_bound(fDisallowed.begin(), fDisallowed.end(), character);
    if (at != fDisallowed.end() && *at == character)
        fDisallowed.erase(at);
}

bool BTextView::_IsDisallowed(uint32 character) const
{
    return std::binary_search(fDisallowed.begin(), fDisallowed.end(), character);
}

void BTextView::MakeEditable(bool editable)
{
    fEditable = editable;
    _InvalidateText();
}

void BTextView::MakeSelectable(bool selectable)
{
    fSelectable = selectable;
    // A selection that may no longer be shown or copied is collapsed to a caret at its end.
    if (!selectable)
        Select(fSelectionEnd, fSelectionEnd);
    _InvalidateText();
}

// #pragma mark - clipboard

void BTextView::Copy()
{
    // The selection shows while the view has the focus, greyed while its window is inactive.
    if (fSelectionStart != fSelectionEnd && fSelectable && IsFocus()) {
        velmoor::clipboard::SetText(fText.substr(fSelectionStart, fSelectionEnd - fSelectionStart));
    }
}

void BTextView::Cut()
{
    if (!fEditable)
        return;
    Copy();
    Delete();
}

void BTextView::Paste()
{
    if (!fEditable)
        return;
    std::string text;
    if (velmoor::clipboard::GetText(&text) == B_OK)
        Insert(text.c_str());
}

// #pragma mark - input

void BTextView::_OfferSelection()
{
    // Selected text becomes the desktop's primary selection, which a middle click pastes.
    if (fSelectionStart == fSelectionEnd || !fSelectable)
        return;
    velmoor::clipboard::SetText(fText.substr(fSelectionStart, fSelectionEnd - fSelectionStart),
                                velmoor::clipboard::Selection::kPrimary);
}

void BTextView::_MoveCaret(int32 offset, bool extend)
{
    offset = std::clamp(offset, int32(0), TextLength());
    if (extend) {
        // The anchor stays and the range runs from it to the new offset, on either side: with the
        // anchor at 5, moving to 2 selects 2 to 5, and moving on to 8 selects 5 to 8.
        fSelectionStart = std::min(fAnchor, offset);
        fSelectionEnd = std::max(fAnchor, offset);
    } else {
        fSelectionStart = fSelectionEnd = fAnchor = offset;
    }
    // The caret shows at once after a move, even if it was in the hidden half of a blink.
    fCaretVisible = true;
    ScrollToOffset(offset);
    _InvalidateText();
    // A selection made from the keyboard is as much the user's as one made with the mouse.
    if (extend)
        _OfferSelection();
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    uint32 mods = CurrentModifiers(this);
    bool shift = mods & B_SHIFT_KEY;
    bool command = mods & B_COMMAND_KEY;
    uint8 key = static_cast<uint8>(bytes[0]);
    // The caret's end of the selection: the end that moved last.
    int32 caret = fAnchor == fSelectionStart ? fSelectionEnd : fSelectionStart;

    if (command && numBytes == 1) {
        // With Control held a letter may arrive as itself or as its control code (0x03 for
        // C); or-ing 0x60 gives the lower-case letter either way.
        switch (key | 0x60) {
        case 'a':
            SelectAll();
            _OfferSelection();
            return;
        case 'c':
            Copy();
            return;
        case 'x':
            Cut();
            return;
        case 'v':
            Paste();
            return;
        default:
            break;
        }
    }

    if (numBytes == 1) {
        switch (key) {
        case B_LEFT_ARROW:
            // Without Shift, an arrow key first collapses a selection to the side it points to and
            // does not step further.
            if (!shift && fSelectionStart != fSelectionEnd)
                _MoveCaret(fSelectionStart, false);
            else
                _MoveCaret(command ? _WordStart(_PreviousOffset(caret)) : _PreviousOffset(caret),
                           shift);
            return;
        case B_RIGHT_ARROW:
            if (!shift && fSelectionStart != fSelectionEnd)
                _MoveCaret(fSelectionEnd, false);
            else
                _MoveCaret(command ? _WordEnd(_NextOffset(caret)) : _NextOffset(caret), shift);
            return;
        case B_HOME:
        case B_UP_ARROW:
            _MoveCaret(0, shift);
            return;
        case B_END:
        case B_DOWN_ARROW:
            _MoveCaret(TextLength(), shift);
            return;
        case B_BACKSPACE:
            if (!fEditable)
                return;
            // With nothing selected, the selection is widened by one whole character and then
            // deleted in the usual way; at the start of the text it stays empty. Delete does the
            // same forwards.
            if (fSelectionStart == fSelectionEnd)
                fSelectionStart = _PreviousOffset(fSelectionStart);
            _ReplaceSelection(std::string());
            return;
        case B_DELETE:
            if (!fEditable)
                return;
            if (fSelectionStart == fSelectionEnd)
                fSelectionEnd = _NextOffset(fSelectionEnd);
            _ReplaceSelection(std::string());
            return;
        case B_TAB:
        case B_RETURN:
        case B_ESCAPE:
            // These keys do not enter the text and are left to the base class.
            BView::KeyDown(bytes, numBytes);
            return;
        default:
            break;
        }
    }

    // What is left here is text, unless it is a control byte, a command combination or meant for a
    // read-only view. Multi-byte characters skip the switches above and arrive here directly.
    if (key < 0x20 || key == 0x7F || command || !fEditable) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    std::string typed(bytes, static_cast<size_t>(numBytes));
    size_t length;
    if (_IsDisallowed(DecodeAt(typed, 0, &length)))
        return;
    int32 room = fMaxBytes - (TextLength() - (fSelectionEnd - fSelectionStart));
    // A typed character that does not fit is refused whole, and the selection it would have
    // replaced stays.
    if (numBytes > room)
        return;
    _ReplaceSelection(typed);
}

void BTextView::MouseDown(BPoint where)
{
    // The focus comes first because a subclass may select all the text on gaining it, as the field
    // of BTextControl does; the click then sets its own selection.
    if (!IsFocus())
        MakeFocus(true);
    // A press without a current message counts as a single click of the primary button.
    int32 clicks = 1;
    int32 buttons = B_PRIMARY_MOUSE_BUTTON;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
        Window()->CurrentMessage()->FindInt32("buttons", &buttons);
    }
    if (buttons == B_TERTIARY_MOUSE_BUTTON) {
        // The middle button pastes the text selected last, here or in another program, where
        // it is pressed.
        std::string text;
        if (fEditable && velmoor::clipboard::GetText(
                             &text, 500000, velmoor::clipboard::Selection::kPrimary) == B_OK) {
            int32 offset = OffsetAt(where);
            // Collapsing the selection at the pressed place makes the paste an insertion there,
            // which is why the room is reckoned from the full length.
            Select(offset, offset);
            _ReplaceSelection(
                _Filter(text.c_str(), static_cast<int32>(text.size()), fMaxBytes - TextLength()));
        }
        return;
    }
    if (!fSelectable)
        return;
    int32 offset = OffsetAt(where);
    if (clicks == 2) {
        // The anchor goes to the word's start and the caret to its end, so a drag that follows
        // extends from the start.
        fAnchor = _WordStart(offset);
        _MoveCaret(_WordEnd(offset), true);
    } else if (clicks >= 3) {
        SelectAll();
    } else {
        _MoveCaret(offset, CurrentModifiers(this) & B_SHIFT_KEY);
    }
    fTracking = true;
    // The view goes on receiving pointer events until the button is released, so a drag can leave
    // the view and its end is still noticed.
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    if (fTracking) {
        _MoveCaret(OffsetAt(where), true);
        return;
    }
    BView::MouseMoved(where, transit, dragMessage);
}

void BTextView::MouseUp(BPoint where)
{
    if (fTracking) {
        fTracking = false;
        // Also covers the triple click, as SelectAll does not offer the selection itself.
        _OfferSelection();
        return;
    }
    BView::MouseUp(where);
}

void BTextView::MakeFocus(bool focus)
{
    if (focus == IsFocus())
        return;
    BView::MakeFocus(focus);
    if (focus) {
        fCaretVisible = true;
        _StartBlinking();
    } else {
        _StopBlinking();
    }
    _InvalidateText();
}

void BTextView::WindowActivated(bool active)
{
    BView::WindowActivated(active);
    // An inactive window draws no caret, so its timer is not needed either.
    if (active && IsFocus())
        _StartBlinking();
    else
        _StopBlinking();
    _InvalidateText();
}

void BTextView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgBlink:
        fCaretVisible = !fCaretVisible;
        // No caret is drawn while text is selected, so a redraw would change nothing.
        if (fSelectionStart == fSelectionEnd)
            _InvalidateText();
        break;
    case B_COPY:
        Copy();
        break;
    case B_CUT:
        Cut();
        break;
    case B_PASTE:
        Paste();
        break;
    case B_SELECT_ALL:
        SelectAll();
        break;
    default:
        BView::MessageReceived(message);
        break;
    }
}

void BTextView::_StartBlinking()
{
    // One timer at a time, and none for read-only text, which has no caret. Without a window it is
    // left to AttachedToWindow.
    if (fBlinker != nullptr || Window() == nullptr || !fEditable)
        return;
    BMessage blink(kMsgBlink);
    fBlinker = std::make_unique<BMessageRunner>(BMessenger(this), blink, kBlinkInterval);
}

void BTextView::_StopBlinking()
{
    // Destroying the runner ends its messages. The caret is left in its shown state, ready for the
    // next time the view gets the focus.
    fBlinker.reset();
    fCaretVisible = true;
}
