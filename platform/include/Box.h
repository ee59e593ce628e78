// BBox: a frame around a group of views, with an optional label in its top edge; or, made
// thin, a separating line.
//
// The border styles: B_FANCY_BORDER (a soft line with rounded corners), B_PLAIN_BORDER (a
// firmer square line) and B_NO_BORDER. A box less than three pixels high (or wide) draws one
// line across its top (or down its left side), the separator of panels. In a layout a box
// asks for its child's sizes plus its borders and label; an empty box for its frame's size.
#ifndef _BOX_H
#define _BOX_H

#include <View.h>

#include <string>

class VELMOOR_EXPORT BBox : public BView
{
public:
    BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    BBox(const char* name, uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER, BView* child = nullptr);
    explicit BBox(border_style border, BView* child = nullptr);
    ~BBox() override;

    virtual void SetBorder(border_style border);
    border_style Border() const { return fBorder; }

    void SetLabel(const char* label);
    const char* Label() const;

    // Where the top border runs: below the middle of the label, or at the top.
    float TopBorderOffset();
    // The inside of the frame, where the child goes.
    BRect InnerFrame();

    void Draw(BRect updateRect) override;
    void FrameResized(float width, float height) override;
    void AttachedToWindow() override;

    void GetPreferredSize(float* width, float* height) override;
    BSize MinSize() override;
    BSize MaxSize() override;
    BSize PreferredSize() override;
    void DoLayout() override;

private:
    // The box's content: the first child.
    BView* _Child() const;
    void _Insets(float* left, float* top, float* right, float* bottom);

    border_style fBorder;
    std::string fLabel;
    bool fHasLabel = false;
};

#endif // _BOX_H
