/* A small GTK 3 program for the tests: a GtkColorButton and a GtkEntry in a window, used as a
 * real drag source and drop target beside ours.
 *
 *   gtk_peer TITLE X Y [--color R,G,B] [--text TEXT] [--primary TEXT]
 *
 * --text fills the entry and selects all of it, ready to be dragged away; --primary offers a
 * text as the primary selection, through GTK's own clipboard.
 * Lines out: "button X Y W H" and "entry X Y W H" (the widgets in the window's content), then
 * "ready" once the window is on the screen; "color R G B" when the button takes a color (also
 * by a drop); "text TEXT" whenever the entry's text changes. */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Say(const char* line)
{
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static int Channel(double value)
{
    return (int)(value * 255.0 + 0.5);
}

static void ColorSet(GtkColorButton* button, gpointer data)
{
    (void)data;
    GdkRGBA rgba;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
    char line[64];
    snprintf(line, sizeof(line), "color %d %d %d", Channel(rgba.red), Channel(rgba.green),
             Channel(rgba.blue));
    Say(line);
}

static void TextChanged(GtkEditable* entry, gpointer data)
{
    (void)data;
    char line[512];
    snprintf(line, sizeof(line), "text %s", gtk_entry_get_text(GTK_ENTRY(entry)));
    Say(line);
}

static void SayWhere(const char* name, GtkWidget* widget, GtkWidget* window)
{
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
    char line[96];
    snprintf(line, sizeof(line), "%s %d %d %d %d", name, x, y,
             gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    Say(line);
}

typedef struct
{
    GtkWidget* window;
    GtkWidget* button;
    GtkWidget* entry;
    gboolean told;
} Peer;

static gboolean Drawn(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    (void)widget;
    (void)cr;
    Peer* peer = data;
    if (!peer->told) {
        peer->told = TRUE;
        SayWhere("button", peer->button, peer->window);
        SayWhere("entry", peer->entry, peer->window);
        Say("ready");
    }
    return FALSE;
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc < 4) {
        fprintf(stderr,
                "usage: gtk_peer TITLE X Y [--color R,G,B] [--text TEXT] [--primary TEXT]\n");
        return 2;
    }
    GdkRGBA color = {1.0, 1.0, 1.0, 1.0};
    const char* text = NULL;
    const char* primary = NULL;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--color") == 0) {
            int r = 0, g = 0, b = 0;
            sscanf(argv[i + 1], "%d,%d,%d", &r, &g, &b);
            color.red = r / 255.0;
            color.green = g / 255.0;
            color.blue = b / 255.0;
        } else if (strcmp(argv[i], "--text") == 0) {
            text = argv[i + 1];
        } else if (strcmp(argv[i], "--primary") == 0) {
            primary = argv[i + 1];
        }
    }

    Peer peer = {0};
    peer.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(peer.window), argv[1]);
    gtk_window_move(GTK_WINDOW(peer.window), atoi(argv[2]), atoi(argv[3]));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(box), 10);
    peer.button = gtk_color_button_new_with_rgba(&color);
    gtk_widget_set_size_request(peer.button, 120, 60);
    peer.entry = gtk_entry_new();
    gtk_widget_set_size_request(peer.entry, 220, -1);
    gtk_box_pack_start(GTK_BOX(box), peer.button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), peer.entry, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(peer.window), box);
    if (text != NULL)
        gtk_entry_set_text(GTK_ENTRY(peer.entry), text);

    g_signal_connect(peer.button, "color-set", G_CALLBACK(ColorSet), NULL);
    g_signal_connect(peer.entry, "changed", G_CALLBACK(TextChanged), NULL);
    g_signal_connect(peer.window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_signal_connect_after(peer.window, "draw", G_CALLBACK(Drawn), &peer);
    gtk_widget_show_all(peer.window);
    if (text != NULL) {
        gtk_widget_grab_focus(peer.entry);
        gtk_editable_select_region(GTK_EDITABLE(peer.entry), 0, -1);
    }
    if (primary != NULL)
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), primary, -1);
    gtk_main();
    return 0;
}
