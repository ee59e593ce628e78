// BLayoutBuilder: builds nested group and grid layouts in one expression.
//
//     BLayoutBuilder::Group<>(this, B_VERTICAL, B_USE_SMALL_SPACING)
//         .SetInsets(B_USE_DEFAULT_SPACING)
//         .Add(picker)
//         .AddGroup(B_HORIZONTAL)
//             .AddGlue()
//             .Add(cancelButton)
//             .Add(okButton)
//         .End();
//
// A builder on a window or a view gives it a new layout; AddGroup and AddGrid nest a new layout
// as an item of the current one and return a builder for it, whose End() returns to the outer
// builder. Nested builders live until the end of the expression that made them; keep a nested
// builder in a variable only together with its outer one.
#ifndef _LAYOUT_BUILDER_H
#define _LAYOUT_BUILDER_H

#include <GridLayout.h>
#include <GroupLayout.h>
#include <SpaceLayoutItem.h>
#include <View.h>
#include <Window.h>

namespace BLayoutBuilder {

// Base carries the way back out of a nested builder: fParent is set when AddGroup or AddGrid makes
// the builder and stays null for one made on a window, a view or a bare layout. ParentBuilder is
// the full type of the outer builder, so each level of nesting has a type of its own and End()
// gives back a group or a grid builder with the right methods.
template <typename ParentBuilder>
class Base
{
public:
    // Only for nested builders: an outermost builder has no parent to dereference, so a chain
    // closes as many levels as it opened and no more.
    ParentBuilder& End() { return *fParent; }

protected:
    explicit Base(ParentBuilder* parent = nullptr) : fParent(parent) {}

    // Not owned; it points at the outer builder object itself, not at its layout.
    ParentBuilder* fParent;
};

// Declared ahead because Group names Grid<ThisBuilder> as a return type. The default argument
// stands on the definition below, since C++ allows it to be given only once.
template <typename ParentBuilder>
class Grid;

template <typename ParentBuilder = void*>
class Group : public Base<ParentBuilder>
{
public:
    using ThisBuilder = Group<ParentBuilder>;
    using GroupBuilder = Group<ThisBuilder>;
    using GridBuilder = Grid<ThisBuilder>;

    // Gives the window or view a new group layout.
    Group(BWindow* window, orientation orientation = B_HORIZONTAL,
          float spacing = B_USE_DEFAULT_SPACING)
        : fLayout(new BGroupLayout(orientation, spacing))
    {
        window->SetLayout(fLayout);
    }
    Group(BView* view, orientation orientation = B_HORIZONTAL,
          float spacing = B_USE_DEFAULT_SPACING)
        : fLayout(new BGroupLayout(orientation, spacing))
    {
        view->SetLayout(fLayout);
    }
    // Wraps a layout that exists already and attaches it to nothing; the caller sees to its place
    // in a view or another layout.
    explicit Group(BGroupLayout* layout) : fLayout(layout) {}
    // AddGroup uses this one, after the layout has become an item of the outer layout.
    Group(BGroupLayout* layout, ParentBuilder* parent)
        : Base<ParentBuilder>(parent), fLayout(layout)
    {
    }

    BGroupLayout* Layout() const { return fLayout; }
    // The view the layout places its views in, if it has one yet.
    BView* View() const { return fLayout->TargetView(); }
    // Lets a whole chain be passed where a layout pointer is expected. The pointer is that of the
    // builder the chain ends on, so a nested level needs its End() first if the outer layout is
    // wanted.
    operator BGroupLayout*() const { return fLayout; }
    // Stores the pointer in the middle of a chain, so a nested layout can be kept for later
    // without breaking up the expression.
    ThisBuilder& GetLayout(BGroupLayout** layout)
    {
        *layout = fLayout;
        return *this;
    }

    // Returns the builder, not the item AddView makes; code that needs the item, or must see a
    // refusal, calls AddView on Layout() itself.
    ThisBuilder& Add(BView* view)
    {
        fLayout->AddView(view);
        return *this;
    }
    ThisBuilder& Add(BView* view, float weight)
    {
        fLayout->AddView(view, weight);
        return *this;
    }
    // The layout owns the item from here on, so the caller must not delete it.
    ThisBuilder& Add(BLayoutItem* item)
    {
        fLayout->AddItem(item);
        return *this;
    }
    ThisBuilder& Add(BLayoutItem* item, float weight)
    {
        fLayout->AddItem(item, weight);
        return *this;
    }

    GroupBuilder AddGroup(orientation orientation, float spacing = B_USE_DEFAULT_SPACING,
                          float weight = 1.0f)
    {
        BGroupLayout* layout = new BGroupLayout(orientation, spacing);
        // The new layout is nested before its builder is returned, so whatever the chain adds next
        // goes into a layout that already has its place and can find a target view above it.
        fLayout->AddItem(layout, weight);
        return GroupBuilder(layout, this);
    }
    GroupBuilder AddGroup(BGroupLayout* layout, float weight = 1.0f)
    {
        fLayout->AddItem(layout, weight);
        return GroupBuilder(layout, this);
    }
    // The weight comes third, after both spacings: AddGrid(5, 2) sets the spacings 5 and 2 and
    // leaves the weight at 1, while AddGrid(5, 5, 2) gives weight 2.
    GridBuilder AddGrid(float horizontal = B_USE_DEFAULT_SPACING,
                        float vertical = B_USE_DEFAULT_SPACING, float weight = 1.0f)
    {
        BGridLayout* layout = new BGridLayout(horizontal, vertical);
        fLayout->AddItem(layout, weight);
        return GridBuilder(layout, this);
    }
    GridBuilder AddGrid(BGridLayout* layout, float weight = 1.0f)
    {
        fLayout->AddItem(layout, weight);
        return GridBuilder(layout, this);
    }

    ThisBuilder& AddGlue(float weight = 1.0f)
    {
        fLayout->AddItem(BSpaceLayoutItem::CreateGlue(), weight);
        return *this;
    }
    // A gap of size pixels (or a spacing code) along the group.
    ThisBuilder& AddStrut(float size)
    {
        // The strut follows the orientation at the time of the call: AddStrut(10) makes a
        // horizontal strut in a horizontal group and a vertical one otherwise. A later change of
        // orientation does not convert it. Unlike glue, it is added without a weight.
        fLayout->AddItem(fLayout->Orientation() == B_HORIZONTAL
                             ? BSpaceLayoutItem::CreateHorizontalStrut(size)
                             : BSpaceLayoutItem::CreateVerticalStrut(size));
        return *this;
    }

    ThisBuilder& SetInsets(float left, float top, float right, float bottom)
    {
        fLayout->SetInsets(left, top, right, bottom);
        return *this;
    }
    ThisBuilder& SetInsets(float horizontal, float vertical)
    {
        fLayout->SetInsets(horizontal, vertical);
        return *this;
    }
    ThisBuilder& SetInsets(float insets)
    {
        fLayout->SetInsets(insets);
        return *this;
    }

private:
    // The builder never deletes it, so the layout outlives the expression that built it.
    BGroupLayout* fLayout;
};

template <typename ParentBuilder = void*>
class Grid : public Base<ParentBuilder>
{
public:
    using ThisBuilder = Grid<ParentBuilder>;
    using GroupBuilder = Group<ThisBuilder>;
    using GridBuilder = Grid<ThisBuilder>;

    Grid(BWindow* window, float horizontal = B_USE_DEFAULT_SPACING,
         float vertical = B_USE_DEFAULT_SPACING)
        : fLayout(new BGridLayout(horizontal, vertical))
    {
        window->SetLayout(fLayout);
    }
    Grid(BView* view, float horizontal = B_USE_DEFAULT_SPACING,
         float vertical = B_USE_DEFAULT_SPACING)
        : fLayout(new BGridLayout(horizontal, vertical))
    {
        view->SetLayout(fLayout);
    }
    explicit Grid(BGridLayout* layout) : fLayout(layout) {}
    // The counterpart for AddGrid: the layout is already an item of the outer one.
    Grid(BGridLayout* layout, ParentBuilder* parent) : Base<ParentBuilder>(parent), fLayout(layout)
    {
    }

    BGridLayout* Layout() const { return fLayout; }
    BView* View() const { return fLayout->TargetView(); }
    operator BGridLayout*() const { return fLayout; }
    ThisBuilder& GetLayout(BGridLayout** layout)
    {
        *layout = fLayout;
        return *this;
    }

    // The column comes before the row, and the spans follow in the same order: Add(view, 0, 2, 3)
    // starts at column 0, row 2 and covers columns 0 to 2 of that one row.
    ThisBuilder& Add(BView* view, int32 column, int32 row, int32 columnCount = 1,
                     int32 rowCount = 1)
    {
        fLayout->AddView(view, column, row, columnCount, rowCount);
        return *this;
    }
    ThisBuilder& Add(BLayoutItem* item, int32 column, int32 row, int32 columnCount = 1,
                     int32 rowCount = 1)
    {
        fLayout->AddItem(item, column, row, columnCount, rowCount);
        return *this;
    }

    // The spacing has no default here, unlike in a group, because the cell after it is required:
    // AddGroup(B_VERTICAL, 0, 1, 2) means spacing 0, column 1, row 2.
    GroupBuilder AddGroup(orientation orientation, float spacing, int32 column, int32 row,
                          int32 columnCount = 1, int32 rowCount = 1)
    {
        BGroupLayout* layout = new BGroupLayout(orientation, spacing);
        fLayout->AddItem(layout, column, row, columnCount, rowCount);
        return GroupBuilder(layout, this);
    }
    GridBuilder AddGrid(float horizontal, float vertical, int32 column, int32 row,
                        int32 columnCount = 1, int32 rowCount = 1)
    {
        BGridLayout* layout = new BGridLayout(horizontal, vertical);
        fLayout->AddItem(layout, column, row, columnCount, rowCount);
        return GridBuilder(layout, this);
    }
    // Glue in a grid fills cells and takes no weight of its own; weights are set for whole columns
    // and rows with SetColumnWeight and SetRowWeight.
    ThisBuilder& AddGlue(int32 column, int32 row, int32 columnCount = 1, int32 rowCount = 1)
    {
        fLayout->AddItem(BSpaceLayoutItem::CreateGlue(), column, row, columnCount, rowCount);
        return *this;
    }

    ThisBuilder& SetHorizontalSpacing(float spacing)
    {
        fLayout->SetHorizontalSpacing(spacing);
        return *this;
    }
    ThisBuilder& SetVerticalSpacing(float spacing)
    {
        fLayout->SetVerticalSpacing(spacing);
        return *this;
    }
    ThisBuilder& SetSpacing(float horizontal, float vertical)
    {
        fLayout->SetSpacing(horizontal, vertical);
        return *this;
    }
    ThisBuilder& SetColumnWeight(int32 column, float weight)
    {
        fLayout->SetColumnWeight(column, weight);
        return *this;
    }
    ThisBuilder& SetRowWeight(int32 row, float weight)
    {
        fLayout->SetRowWeight(row, weight);
        return *this;
    }

    // Applies to this builder's grid alone; called after AddGrid and before End(), it leaves the
    // outer layout's insets as they were.
    ThisBuilder& SetInsets(float left, float top, float right, float bottom)
    {
        fLayout->SetInsets(left, top, right, bottom);
        return *this;
    }
    ThisBuilder& SetInsets(float horizontal, float vertical)
    {
        fLayout->SetInsets(horizontal, vertical);
        return *this;
    }
    ThisBuilder& SetInsets(float insets)
    {
        fLayout->SetInsets(insets);
        return *this;
    }

private:
    BGridLayout* fLayout;
};

} // namespace BLayoutBuilder

#endif // _LAYOUT_BUILDER_H
