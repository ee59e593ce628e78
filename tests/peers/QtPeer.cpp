// A small Qt 5 program for the tests: a color swatch and a QLineEdit in a window, used as a
// real drag source and drop target beside ours. The swatch drags and takes colors the way Qt's
// own color wells do, through QMimeData's color data.
//
//   qt_peer TITLE X Y [--color R,G,B] [--text TEXT] [--primary TEXT]
//
// --text fills the line edit and selects all of it, ready to be dragged away; --primary offers
// a text as the primary selection, through Qt's own clipboard.
// Lines out: "swatch X Y W H" and "edit X Y W H" (the widgets in the window's content), then
// "ready" once the window is shown; "color R G B" when the swatch takes a dropped color;
// "text TEXT" whenever the line edit's text changes.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Swatch : public QWidget
{
public:
    explicit Swatch(QColor color) : fColor(color)
    {
        setFixedSize(120, 60);
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), fColor);
    }
    void mousePressEvent(QMouseEvent* event) override { fPressed = event->pos(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->pos() - fPressed).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* data = new QMimeData;
        data->setColorData(fColor);
        data->setText(fColor.name());
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasColor())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        fColor = qvariant_cast<QColor>(event->mimeData()->colorData());
        update();
        event->acceptProposedAction();
        Say("color " + std::to_string(fColor.red()) + " " + std::to_string(fColor.green()) + " " +
            std::to_string(fColor.blue()));
    }

private:
    QColor fColor;
    QPoint fPressed;
};

std::string Where(const char* name, QWidget* widget, QWidget* window)
{
    QPoint at = widget->mapTo(window, QPoint(0, 0));
    return std::string(name) + " " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
           std::to_string(widget->width()) + " " + std::to_string(widget->height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: qt_peer TITLE X Y [--color R,G,B] [--text TEXT]\n");
        return 2;
    }
    QColor color(255, 255, 255);
    QString text;
    QString primary;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--color") == 0) {
            int r = 0, g = 0, b = 0;
            std::sscanf(argv[i + 1], "%d,%d,%d", &r, &g, &b);
            color = QColor(r, g, b);
        } else if (std::strcmp(argv[i], "--text") == 0) {
            text = QString::fromUtf8(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--primary") == 0) {
            primary = QString::fromUtf8(argv[i + 1]);
        }
    }

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    auto* swatch = new Swatch(color);
    auto* edit = new QLineEdit;
    edit->setFixedWidth(220);
    edit->setDragEnabled(true);
    layout->addWidget(swatch);
    layout->addWidget(edit);
    QObject::connect(edit, &QLineEdit::textChanged,
                     [](const QString& now) { Say("text " + now.toStdString()); });
    if (!text.isEmpty()) {
        edit->setText(text);
        edit->selectAll();
        edit->setFocus();
    }
    if (!primary.isEmpty())
        QApplication::clipboard()->setText(primary, QClipboard::Selection);
    window.move(std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    QTimer::singleShot(0, [&] {
        Say(Where("swatch", swatch, &window));
        Say(Where("edit", edit, &window));
        Say("ready");
    });
    return app.exec();
}
