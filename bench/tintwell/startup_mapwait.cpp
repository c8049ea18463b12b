// Starts a program and prints the seconds from exec to the mapping of its top-level window whose
// name is TITLE (no window manager: top-levels are children of the root), then ends the program.
// Usage: startup_mapwait TITLE COMMAND [ARGS...]   (DISPLAY must be set)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

static double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int named(Display *d, Window w, const char *title)
{
    char *name = nullptr;
    int ok = 0;
    if (XFetchName(d, w, &name) && name) {
        ok = strcmp(name, title) == 0;
        XFree(name);
    }
    return ok;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: startup_mapwait TITLE COMMAND [ARGS...]\n");
        return 2;
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "startup_mapwait: no display\n");
        return 1;
    }
    // Watching starts before the fork, so no map can be missed.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    const double deadline = start + 20;
    int found = 0;
    while (!found && now() < deadline) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && named(d, e.xmap.window, argv[1])) {
                found = 1;
                break;
            }
        }
        if (!found)
            usleep(200);
    }
    const double mapped = now();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!found) {
        fprintf(stderr, "startup_mapwait: no window named %s\n", argv[1]);
        return 1;
    }
    printf("%.4f\n", mapped - start);
    return 0;
}
