/* The baseline of picker_bench: a minimal GTK 3 program that opens a GtkColorChooserDialog,
 * titled by its argument, and runs until it is closed or ended. */
#include <gtk/gtk.h>

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* dialog = gtk_color_chooser_dialog_new(argc > 1 ? argv[1] : "Color", NULL);
    g_signal_connect(dialog, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show(dialog);
    gtk_main();
    return 0;
}
