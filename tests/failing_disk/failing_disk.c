// A FUSE file system of the tests' own that fails the way a dying disk does:
// it mirrors a source folder read-only and answers EIO for what it is told
// to fail, nothing else.
//
//   failing_disk SOURCE MOUNTPOINT [RULE...]
//     list:PATH            listing the folder PATH fails (its entries are
//                          still found by name)
//     stat:PATH            looking at the entry PATH fails, as on a disk whose
//                          folders give no entry type (they list as unknown)
//     bytes:PATH:FROM:TO   any read of the file PATH that touches the bytes
//                          FROM to TO-1 fails; bytes:PATH:0:16 fails its
//                          first bytes
//     hold:PATH:FROM:TO    such a read waits, as on a slow disk, until a
//                          file named .release stands at the top of SOURCE
//     one-folder-inode     every folder has inode number 1, as on file
//                          systems whose numbers are not unique
//     one-inode            every entry, files too, has inode number 1
//     spinning:MS:MBPS     a benchmark's disk instead: one head that serves
//                          the reads (see below)
//
// PATH is relative to SOURCE ("." for the top). Reads bypass the page cache
// (direct_io), so each read the program makes reaches this file system as
// it is made, with its own offset. It runs in the foreground until it is
// unmounted (fusermount3 -u MOUNTPOINT); tests/common/failing_disk.h mounts
// and unmounts it around a test.
//
// The spinning disk models the one head of a hard disk, for bench/run.sh:
// the files lie one after another in the order of their paths; the kernel's
// own page cache and readahead stand in front of it, as in front of a real
// disk; the reads that reach it are served one at a time in elevator order
// (the nearest at or after the head, else the lowest), each jump away from
// where the head stands costs MS milliseconds and the bytes pass at MBPS
// megabytes (10^6) a second. At the unmount it prints its counters on
// standard error:
//   spinning disk: READS reads, SEEKS seeks, BYTES bytes, BUSY ms busy
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <ftw.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_RULES 16

enum RuleKind { kFailListing, kFailBytes, kHoldBytes, kFailStatus };

struct Rule {
  enum RuleKind kind;
  char path[4096];
  long long from, to;
};

static int source = -1;  // the mirrored folder
static struct Rule rules[MAX_RULES];
static int ruleCount = 0;
static int oneFolderInode = 0;
static int oneInode = 0;       // every entry has inode number 1

// The path FUSE gives ("/a/b") as one relative to the source ("a/b", "." for the top).
static const char* Relative(const char* path) {
  while (*path == '/') ++path;
  return *path == '\0' ? "." : path;
}

static int HasRule(enum RuleKind kind, const char* path) {
  for (int i = 0; i < ruleCount; ++i)
    if (rules[i].kind == kind && strcmp(rules[i].path, Relative(path)) == 0) return 1;
  return 0;
}

static int Touches(enum RuleKind kind, const char* path, long long offset, size_t size) {
  for (int i = 0; i < ruleCount; ++i) {
    if (rules[i].kind != kind || strcmp(rules[i].path, Relative(path)) != 0) continue;
    if (offset < rules[i].to && offset + (long long)size > rules[i].from) return 1;
  }
  return 0;
}

// ---- The spinning disk ------------------------------------------------------

struct PlacedFile {
  char* path;  // relative to the source
  long long start;
};

struct HeadRequest {
  long long at;
};

#define MAX_WAITING 256

static int spinning = 0;
static double seekSeconds = 0, bytesPerSecond = 1;
static struct PlacedFile* placed = NULL;  // sorted by path
static size_t placedCount = 0;
static long long placedEnd = 0;
static const char* sourcePath = NULL;

static pthread_mutex_t headLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t headFree = PTHREAD_COND_INITIALIZER;
static int headBusy = 0;
static long long headAt = 0;
static struct HeadRequest* waiting[MAX_WAITING];
static int waitingCount = 0;
static long long readCount = 0, seekCount = 0, byteCount = 0;
static double busySeconds = 0;

static int Place(const char* path, const struct stat* status, int type, struct FTW* where) {
  (void)where;
  if (type != FTW_F || !S_ISREG(status->st_mode)) return 0;
  const char* relative = path + strlen(sourcePath);
  while (*relative == '/') ++relative;
  placed = realloc(placed, (placedCount + 1) * sizeof *placed);
  placed[placedCount].path = strdup(relative);
  placed[placedCount].start = status->st_size;  // the size, until the layout below
  ++placedCount;
  return 0;
}

static int ByPath(const void* a, const void* b) {
  return strcmp(((const struct PlacedFile*)a)->path, ((const struct PlacedFile*)b)->path);
}

// Lays the source's files out one after another in the order of their paths.
static void LayOut(void) {
  nftw(sourcePath, Place, 64, FTW_PHYS);
  qsort(placed, placedCount, sizeof *placed, ByPath);
  for (size_t i = 0; i < placedCount; ++i) {
    const long long size = placed[i].start;
    placed[i].start = placedEnd;
    placedEnd += size;
  }
}

static long long StartOnDisk(const char* path) {
  struct PlacedFile key = {(char*)Relative(path), 0};
  const struct PlacedFile* found = bsearch(&key, placed, placedCount, sizeof *placed, ByPath);
  return found != NULL ? found->start : placedEnd;
}

// The request the head serves next: the nearest at or after it, else the lowest.
static struct HeadRequest* NextInElevatorOrder(void) {
  struct HeadRequest* ahead = NULL;
  struct HeadRequest* lowest = NULL;
  for (int i = 0; i < waitingCount; ++i) {
    struct HeadRequest* request = waiting[i];
    if (request->at >= headAt && (ahead == NULL || request->at < ahead->at)) ahead = request;
    if (lowest == NULL || request->at < lowest->at) lowest = request;
  }
  return ahead != NULL ? ahead : lowest;
}

static void Pause(double seconds) {
  struct timespec time = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
  while (nanosleep(&time, &time) != 0 && errno == EINTR) {
  }
}

// Waits for the head, then holds it for as long as the read takes.
static void ServeOnHead(long long at, long long length) {
  struct HeadRequest request = {at};
  pthread_mutex_lock(&headLock);
  while (waitingCount == MAX_WAITING) pthread_cond_wait(&headFree, &headLock);
  waiting[waitingCount++] = &request;
  while (headBusy || NextInElevatorOrder() != &request) pthread_cond_wait(&headFree, &headLock);
  for (int i = 0; i < waitingCount; ++i) {
    if (waiting[i] == &request) waiting[i] = waiting[--waitingCount];
  }
  headBusy = 1;
  const int jump = at != headAt;
  headAt = at + length;
  pthread_mutex_unlock(&headLock);
  const double seconds = (jump ? seekSeconds : 0) + (double)length / bytesPerSecond;
  Pause(seconds);
  pthread_mutex_lock(&headLock);
  headBusy = 0;
  ++readCount;
  seekCount += jump;
  byteCount += length;
  busySeconds += seconds;
  pthread_cond_broadcast(&headFree);
  pthread_mutex_unlock(&headLock);
}

static void PrintCounters(void* data) {
  (void)data;
  if (!spinning) return;
  fprintf(stderr, "spinning disk: %lld reads, %lld seeks, %lld bytes, %.0f ms busy\n", readCount, seekCount,
          byteCount, busySeconds * 1000);
}

// ---- The file system -----------------------------------------------------------

static int GetAttributes(const char* path, struct stat* status, struct fuse_file_info* file) {
  (void)file;
  if (HasRule(kFailStatus, path)) return -EIO;
  if (fstatat(source, Relative(path), status, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
  if (oneInode || (oneFolderInode && S_ISDIR(status->st_mode))) status->st_ino = 1;
  return 0;
}

static int ReadLink(const char* path, char* buffer, size_t size) {
  const ssize_t length = readlinkat(source, Relative(path), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

static int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* file, enum fuse_readdir_flags flags) {
  (void)offset, (void)file, (void)flags;
  if (HasRule(kFailListing, path)) return -EIO;
  const int descriptor = openat(source, Relative(path), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return -errno;
  DIR* folder = fdopendir(descriptor);
  if (folder == NULL) {
    close(descriptor);
    return -EIO;
  }
  struct dirent* entry;
  while ((entry = readdir(folder)) != NULL) fill(buffer, entry->d_name, NULL, 0, 0);
  closedir(folder);
  return 0;
}

static int Open(const char* path, struct fuse_file_info* file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int descriptor = openat(source, Relative(path), O_RDONLY);
  if (descriptor < 0) return -errno;
  file->fh = (uint64_t)descriptor;
  // The spinning disk stands behind the kernel's page cache, as a real one.
  file->direct_io = !spinning;
  file->keep_cache = spinning;
  return 0;
}

static int Read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file) {
  if (Touches(kFailBytes, path, offset, size)) return -EIO;
  while (Touches(kHoldBytes, path, offset, size) && faccessat(source, ".release", F_OK, 0) != 0) usleep(10000);
  const ssize_t got = pread((int)file->fh, buffer, size, offset);
  if (spinning && got > 0) ServeOnHead(StartOnDisk(path) + offset, got);
  return got < 0 ? -errno : (int)got;
}

static int Release(const char* path, struct fuse_file_info* file) {
  (void)path;
  close((int)file->fh);
  return 0;
}

// The inode numbers are this file system's own (those of the source, or the
// one of every folder), not those FUSE would make up.
static void* Start(struct fuse_conn_info* connection, struct fuse_config* config) {
  (void)connection;
  config->use_ino = 1;
  return NULL;
}

static const struct fuse_operations kOperations = {
    .init = Start,
    .getattr = GetAttributes,
    .readlink = ReadLink,
    .open = Open,
    .read = Read,
    .release = Release,
    .readdir = ReadFolder,
    .destroy = PrintCounters,
};

static int AddRule(const char* text) {
  if (strcmp(text, "one-folder-inode") == 0) {
    oneFolderInode = 1;
    return 1;
  }
  if (strcmp(text, "one-inode") == 0) {
    oneInode = 1;
    return 1;
  }
  double milliseconds = 0, megabytes = 0;
  if (sscanf(text, "spinning:%lf:%lf", &milliseconds, &megabytes) == 2 && megabytes > 0) {
    spinning = 1;
    seekSeconds = milliseconds / 1000;
    bytesPerSecond = megabytes * 1e6;
    return 1;
  }
  if (ruleCount == MAX_RULES) return 0;
  struct Rule* rule = &rules[ruleCount];
  if (strncmp(text, "list:", 5) == 0 || strncmp(text, "stat:", 5) == 0) {
    rule->kind = text[0] == 'l' ? kFailListing : kFailStatus;
    snprintf(rule->path, sizeof rule->path, "%s", text + 5);
  } else if (strncmp(text, "bytes:", 6) == 0 || strncmp(text, "hold:", 5) == 0) {
    rule->kind = text[0] == 'b' ? kFailBytes : kHoldBytes;
    const char* path = strchr(text, ':') + 1;
    // The path may hold colons: the two numbers are the last two fields.
    const char* to = strrchr(text, ':');
    const char* from = to;
    while (from > path && from[-1] != ':') --from;
    if (from <= path) return 0;
    snprintf(rule->path, sizeof rule->path, "%.*s", (int)(from - 1 - path), path);
    rule->from = atoll(from);
    rule->to = atoll(to + 1);
  } else {
    return 0;
  }
  ++ruleCount;
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr,
            "usage: %s SOURCE MOUNTPOINT [list:PATH | stat:PATH | bytes:PATH:FROM:TO | hold:PATH:FROM:TO | "
            "one-folder-inode | one-inode | spinning:MS:MBPS]...\n",
            argv[0]);
    return 2;
  }
  source = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (source < 0) {
    perror(argv[1]);
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    if (!AddRule(argv[i])) {
      fprintf(stderr, "%s: bad rule '%s'\n", argv[0], argv[i]);
      return 2;
    }
  }
  sourcePath = argv[1];
  if (spinning) LayOut();
  // Foreground, one thread (the spinning disk takes its reads on several, to
  // choose among them); read-only; every user may look (the tests run the
  // program as an ordinary user too).
  char* fuseArguments[] = {argv[0], "-f", "-o", "ro,fsname=failingdisk,allow_other", argv[2], "-s", NULL};
  if (spinning) fuseArguments[5] = "-omax_threads=16";
  return fuse_main(6, fuseArguments, &kOperations, NULL);
}
