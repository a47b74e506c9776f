// SPDX-License-Identifier: GPL-3.0-or-later
/* A fault injector for the tests, loaded with LD_PRELOAD into the program a test runs (jdx2txt, a
 * save): chosen calls of rename, link and fsync fail with a chosen error, or stall until the test
 * kills the program, so that a test sees what a failing disk or a crash at that very step leaves.
 * Nothing in the programs knows about it. Configured by the environment:
 *
 *   KORVAL_FAULTS="CALL:PATH:ACTION[;CALL:PATH:ACTION...]"
 *     CALL    rename (renameat, renameat2 too), link (linkat too) or fsync (fdatasync too)
 *     PATH    a part of the path the call works on: the new name of rename and link, the file of
 *             fsync as /proc/self/fd names it; empty for every call
 *     ACTION  fail=ERRNO (EIO, EPERM, ENOSPC... or a number), stall (before the call is made) or
 *             stall-after (once it is done)
 *   KORVAL_FAULT_STALLED=FILE   created when a call stalls, holding the call's name and path
 *
 * The first rule whose call and path match acts, on every matching call. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum action { FAIL, STALL, STALL_AFTER };

struct rule {
    char call[16];
    char path[512];
    enum action action;
    int error;
};

static struct rule rules[8];
static int ruleCount = -1;

static int errorNamed(const char* name)
{
    static const struct {
        const char* name;
        int value;
    } names[] = {{"EIO", EIO},       {"EPERM", EPERM},   {"ENOSPC", ENOSPC},         {"EACCES", EACCES},
                 {"EROFS", EROFS},   {"EXDEV", EXDEV},   {"EDQUOT", EDQUOT},         {"ENOSYS", ENOSYS},
                 {"EMLINK", EMLINK}, {"EINTR", EINTR},   {"EOPNOTSUPP", EOPNOTSUPP}, {"EBUSY", EBUSY}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (strcmp(names[i].name, name) == 0)
            return names[i].value;
    return atoi(name) > 0 ? atoi(name) : EIO;
}

static void readRules(void)
{
    if (ruleCount >= 0)
        return;
    ruleCount = 0;
    const char* spec = getenv("KORVAL_FAULTS");
    while (spec && *spec && ruleCount < (int)(sizeof rules / sizeof rules[0])) {
        const char* end = strchr(spec, ';');
        const size_t length = end ? (size_t)(end - spec) : strlen(spec);
        char text[600];
        snprintf(text, sizeof text, "%.*s", (int)length, spec);
        char* firstColon = strchr(text, ':');
        char* lastColon = strrchr(text, ':');
        if (firstColon && lastColon != firstColon) {
            struct rule* r = &rules[ruleCount++];
            *firstColon = *lastColon = '\0';
            snprintf(r->call, sizeof r->call, "%.15s", text);
            snprintf(r->path, sizeof r->path, "%.511s", firstColon + 1);
            const char* action = lastColon + 1;
            r->action = strcmp(action, "stall") == 0 ? STALL : strcmp(action, "stall-after") == 0 ? STALL_AFTER : FAIL;
            r->error = strncmp(action, "fail=", 5) == 0 ? errorNamed(action + 5) : EIO;
        }
        spec = end ? end + 1 : NULL;
    }
}

static const struct rule* ruleFor(const char* call, const char* path)
{
    readRules();
    for (int i = 0; i < ruleCount; ++i)
        if (strcmp(rules[i].call, call) == 0 && path && strstr(path, rules[i].path))
            return &rules[i];
    return NULL;
}

static void stall(const char* call, const char* path)
{
    const char* stalled = getenv("KORVAL_FAULT_STALLED");
    if (stalled) {
        const int fd = open(stalled, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char line[700];
            const int n = snprintf(line, sizeof line, "%s %s\n", call, path);
            if (write(fd, line, (size_t)n) < 0) {
            }
            close(fd);
        }
    }
    for (;;)
        pause();
}

/* Runs before the call: a failure returns -1 with the rule's error, a stall never returns. */
static int before(const struct rule* r, const char* call, const char* path)
{
    if (!r)
        return 0;
    if (r->action == STALL)
        stall(call, path);
    if (r->action == FAIL) {
        errno = r->error;
        return -1;
    }
    return 0;
}

static int after(const struct rule* r, const char* call, const char* path, int result)
{
    if (r && r->action == STALL_AFTER && result == 0)
        stall(call, path);
    return result;
}

#define NEXT(name) ((name##_type)dlsym(RTLD_NEXT, #name))

typedef int (*rename_type)(const char*, const char*);
typedef int (*renameat_type)(int, const char*, int, const char*);
typedef int (*renameat2_type)(int, const char*, int, const char*, unsigned);
typedef int (*link_type)(const char*, const char*);
typedef int (*linkat_type)(int, const char*, int, const char*, int);
typedef int (*fsync_type)(int);
typedef int (*fdatasync_type)(int);

int rename(const char* from, const char* to)
{
    const struct rule* r = ruleFor("rename", to);
    if (before(r, "rename", to) != 0)
        return -1;
    return after(r, "rename", to, NEXT(rename)(from, to));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    const struct rule* r = ruleFor("rename", to);
    if (before(r, "rename", to) != 0)
        return -1;
    return after(r, "rename", to, NEXT(renameat)(fromFolder, from, toFolder, to));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    const struct rule* r = ruleFor("rename", to);
    if (before(r, "rename", to) != 0)
        return -1;
    return after(r, "rename", to, NEXT(renameat2)(fromFolder, from, toFolder, to, flags));
}

int link(const char* from, const char* to)
{
    const struct rule* r = ruleFor("link", to);
    if (before(r, "link", to) != 0)
        return -1;
    return after(r, "link", to, NEXT(link)(from, to));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    const struct rule* r = ruleFor("link", to);
    if (before(r, "link", to) != 0)
        return -1;
    return after(r, "link", to, NEXT(linkat)(fromFolder, from, toFolder, to, flags));
}

/* The file of a descriptor, as /proc names it ("/dir/#123 (deleted)" for an unnamed file). */
static const char* fileOf(int fd, char* buffer, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, buffer, size - 1);
    buffer[n > 0 ? n : 0] = '\0';
    return buffer;
}

static int flushed(int fd, int (*next)(int))
{
    char path[4096];
    fileOf(fd, path, sizeof path);
    const struct rule* r = ruleFor("fsync", path);
    if (before(r, "fsync", path) != 0)
        return -1;
    return after(r, "fsync", path, next(fd));
}

int fsync(int fd)
{
    return flushed(fd, NEXT(fsync));
}

int fdatasync(int fd)
{
    return flushed(fd, NEXT(fdatasync));
}
