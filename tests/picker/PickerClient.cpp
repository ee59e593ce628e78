// The recording client of the picker tests: a small program that plays a client control. It
// registers the picker given as its argument in its own MIME database (the test gives it a
// private HOME), launches pickers through the roster with the kInitiateConnection a color
// well builds, and prints every message each connection receives.
//
// Commands, one per line on standard input:
//   launch ID [name=NAME] [point=X,Y] [color=R,G,B,A] [target=SIGNATURE] [noaddress]
//   send ID CODE            a bare message with that four-character code to the panel
//   vch ID R G B A          B_VALUE_CHANGED with that color to the panel
//   drop ID X Y             a text-only dropped message, delivered as a drop at X,Y (screen)
//   quit
// Lines it prints:
//   ready
//   launched ID STATUS TEAM BEFORE AFTER     the launch's result and the times around it
//   recv ID TIME HEX                         a message received, flattened, with system_time()
// A 'quit' is printed with the settings file as the client found it on handling the 'quit'
// (the message field "client:settings"), which is what a panel opened then would load.
#include <AppDefs.h>
#include <Application.h>
#include <File.h>
#include <FindDirectory.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <MimeType.h>
#include <OS.h>
#include <Path.h>
#include <Roster.h>
#include <TypeConstants.h>

#include "ColorPickerProtocol.h"
#include "app/MessagePrivate.h"
#include "interface/WindowPrivate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32 kMsgCommand = 'cmnd';

std::mutex sOutputLock;

void PrintLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(sOutputLock);
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

std::string Hex(const BMessage& message)
{
    std::vector<char> flat(static_cast<size_t>(message.FlattenedSize()));
    if (message.Flatten(flat.data(), static_cast<ssize_t>(flat.size())) != B_OK)
        return "";
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (char c : flat) {
        hex += kDigits[(static_cast<uint8>(c) >> 4) & 0xf];
        hex += kDigits[static_cast<uint8>(c) & 0xf];
    }
    return hex;
}

uint32 Code(const std::string& text)
{
    uint32 code = 0;
    for (size_t i = 0; i < 4 && i < text.size(); i++)
        code = (code << 8) | static_cast<uint8>(text[i]);
    return code;
}

// One connection: the client control's end, which records what the picker sends it.
class Connection : public BLooper
{
public:
    explicit Connection(const std::string& id) : BLooper(id.c_str()), fId(id) {}

    void MessageReceived(BMessage* message) override
    {
        bigtime_t now = system_time();
        if (message->what == kOpenConnection) {
            std::lock_guard<std::mutex> lock(fLock);
            message->FindMessenger(kServerAddressField, &fServer);
        }
        if (message->what == kServerQuitting) {
            BPath path;
            BMessage settings;
            if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false) == B_OK &&
                path.Append("Color_container_settings") == B_OK) {
                BFile file(path.Path(), B_READ_ONLY);
                if (file.InitCheck() == B_OK && settings.Unflatten(&file) == B_OK)
                    message->AddMessage("client:settings", &settings);
            }
        }
        PrintLine("recv " + fId + " " + std::to_string(now) + " " + Hex(*message));
    }

    BMessenger Server()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fServer;
    }

private:
    std::string fId;
    std::mutex fLock;
    BMessenger fServer;
};

class ClientApp : public BApplication
{
public:
    ClientApp() : BApplication("application/x-vnd.Velmoor-PickerClient") {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what != kMsgCommand) {
            BApplication::MessageReceived(message);
            return;
        }
        std::istringstream words(message->GetString("line", ""));
        std::string verb, id;
        words >> verb >> id;
        if (verb == "quit") {
            PostMessage(B_QUIT_REQUESTED);
        } else if (verb == "launch") {
            _Launch(id, words);
        } else if (verb == "send") {
            std::string code;
            words >> code;
            _Server(id).SendMessage(Code(code));
        } else if (verb == "vch") {
            int r, g, b, a;
            words >> r >> g >> b >> a;
            rgb_color color = make_color(r, g, b, a);
            BMessage change(B_VALUE_CHANGED);
            change.AddData(kValueField, B_RGB_COLOR_TYPE, &color, sizeof(color));
            change.AddInt64(kWhenField, system_time());
            _Server(id).SendMessage(&change);
        } else if (verb == "drop") {
            float x, y;
            words >> x >> y;
            // What the platform delivers to a window when text is dropped on it.
            BMessage dropped(B_MIME_DATA);
            dropped.AddData("text/plain", B_MIME_TYPE, "hello", 5);
            velmoor::MessageAccess::MarkDropped(dropped, BPoint(x, y));
            BMessage delivery(velmoor::kMsgDeliverDrop);
            delivery.AddMessage("message", &dropped);
            _Server(id).SendMessage(&delivery);
        }
    }

    bool QuitRequested() override
    {
        for (auto& [id, connection] : fConnections) {
            if (connection->Lock())
                connection->Quit();
        }
        fConnections.clear();
        return true;
    }

private:
    BMessenger _Server(const std::string& id)
    {
        auto found = fConnections.find(id);
        return found != fConnections.end() ? found->second->Server() : BMessenger();
    }

    // The kInitiateConnection a color well sends, its fields in the well's order.
    void _Launch(const std::string& id, std::istringstream& words)
    {
        std::string name = id;
        bool hasName = true, hasPoint = false, hasColor = true, hasAddress = true;
        BPoint point;
        rgb_color color = make_color(10, 20, 30, 200);
        std::string target = kColorPickerType;
        std::string word;
        while (words >> word) {
            if (word.rfind("name=", 0) == 0) {
                name = word.substr(5);
            } else if (word == "noname") {
                hasName = false;
            } else if (word.rfind("point=", 0) == 0) {
                hasPoint = sscanf(word.c_str() + 6, "%f,%f", &point.x, &point.y) == 2;
            } else if (word.rfind("color=", 0) == 0) {
                int r, g, b, a;
                if (sscanf(word.c_str() + 6, "%d,%d,%d,%d", &r, &g, &b, &a) == 4)
                    color = make_color(r, g, b, a);
            } else if (word == "nocolor") {
                hasColor = false;
            } else if (word.rfind("target=", 0) == 0) {
                target = word.substr(7);
            } else if (word == "noaddress") {
                hasAddress = false;
            }
        }

        Connection* connection = new Connection(id);
        connection->Run();
        fConnections[id] = connection;

        BMessage init(kInitiateConnection);
        if (hasName)
            init.AddString(kTargetNameField, name.c_str());
        if (hasPoint)
            init.AddPoint(kInvokePointField, point);
        if (hasColor)
            init.AddData(kValueField, B_RGB_COLOR_TYPE, &color, sizeof(color));
        init.AddInt64(kWhenField, system_time());
        init.AddInt32(kRequestedValuesField, static_cast<int32>(B_RGB_COLOR_TYPE));
        if (hasAddress)
            init.AddMessenger(kClientAddressField, BMessenger(connection));

        team_id team = -1;
        bigtime_t before = system_time();
        status_t status = be_roster->Launch(target.c_str(), &init, &team);
        bigtime_t after = system_time();
        PrintLine("launched " + id + " " + std::to_string(status) + " " + std::to_string(team) +
                  " " + std::to_string(before) + " " + std::to_string(after));
    }

    std::map<std::string, Connection*> fConnections;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: picker_client PICKER_PATH PICKER_SIGNATURE\n");
        return 2;
    }
    if (create_app_meta_mime(argv[1], 0, 1, 1) != B_OK ||
        BMimeType(kColorPickerType).SetPreferredApp(argv[2]) != B_OK) {
        fprintf(stderr, "picker_client: cannot register %s\n", argv[1]);
        return 1;
    }

    ClientApp* app = new ClientApp;
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            BMessage command(kMsgCommand);
            command.AddString("line", line.c_str());
            be_app_messenger.SendMessage(&command);
        }
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    }).detach();
    PrintLine("ready");
    app->Run();
    delete app;
    return 0;
}
