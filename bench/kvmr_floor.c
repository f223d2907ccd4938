/* kvmr-floor: the least a terminal program can cost, to put the timed figures beside.
 *
 *   kvmr-floor RECORDING [START_WRITES [GAP_MICROSECONDS]]
 *
 * RECORDING holds what the browser wrote to its terminal (kvmr-bench feel --record): its
 * start-up, then its answer to each key, each as a 4-byte little-endian length and the bytes.
 * The floor draws the start-up in one write, then answers each key with the next answer in
 * one write (from the first again once they run out), until a key that begins with 'q'. The
 * terminal so shows what the browser's showed, byte for byte, while the floor does nothing
 * else: no C or C++ runtime, no library, no dynamic loader; its system calls are made here,
 * so what it costs is the pseudo-terminal, the scheduler and the driver. With START_WRITES
 * the start-up is drawn in that many writes, each after GAP_MICROSECONDS (default 500) of
 * work on the processor, as a program that draws a screen before it opens its files. */

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <asm/unistd.h>
#include <linux/time.h>

#define RECORDING_ROOM (4L << 20)
#define MOST_ANSWERS 4096

static char recording[RECORDING_ROOM];
static long answerAt[MOST_ANSWERS];
static long answerLength[MOST_ANSWERS];

static long sys3(long number, long a, long b, long c) {
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c)
                   : "rcx", "r11", "memory");
  return result;
}

static int writeAll(const char* bytes, long length) {
  while (length > 0) {
    const long n = sys3(__NR_write, 1, (long)bytes, length);
    if (n == -4) continue; /* EINTR */
    if (n <= 0) return 0;
    bytes += n;
    length -= n;
  }
  return 1;
}

static void say(const char* text) {
  long n = 0;
  while (text[n]) ++n;
  sys3(__NR_write, 2, (long)text, n);
}

static long number(const char* text) {
  long n = 0;
  while (*text >= '0' && *text <= '9') n = n * 10 + (*text++ - '0');
  return n;
}

static long nowMicroseconds(void) {
  struct timespec t;
  sys3(__NR_clock_gettime, CLOCK_MONOTONIC, (long)&t, 0);
  return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

/* Keeps the processor busy, as work between two screens does. */
static void work(long microseconds) {
  const long end = nowMicroseconds() + microseconds;
  while (nowMicroseconds() < end) {
  }
}

static long littleEndian32(const char* at) {
  const unsigned char* b = (const unsigned char*)at;
  return (long)b[0] | (long)b[1] << 8 | (long)b[2] << 16 | (long)b[3] << 24;
}

/* The records of the recording: their count, or -1 when the file is not one. */
static long readRecording(const char* path) {
  const long fd = sys3(__NR_open, (long)path, 0 /* O_RDONLY */, 0);
  if (fd < 0) return -1;
  long size = 0;
  for (;;) {
    const long n = sys3(__NR_read, fd, (long)(recording + size), RECORDING_ROOM - size);
    if (n == -4) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    size += n;
    if (size == RECORDING_ROOM) return -1;
  }
  sys3(__NR_close, fd, 0, 0);
  long count = 0;
  for (long at = 0; at < size; ++count) {
    if (size - at < 4 || count == MOST_ANSWERS) return -1;
    const long length = littleEndian32(recording + at);
    if (length > size - at - 4) return -1;
    answerAt[count] = at + 4;
    answerLength[count] = length;
    at += 4 + length;
  }
  return count;
}

static int run(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    say("usage: kvmr-floor RECORDING [START_WRITES [GAP_MICROSECONDS]]\n");
    return 2;
  }
  const long records = readRecording(argv[1]);
  if (records < 2) {
    say("kvmr-floor: not a recording with a start-up and an answer: ");
    say(argv[1]);
    say("\n");
    return 2;
  }
  long startWrites = argc > 2 ? number(argv[2]) : 1;
  if (startWrites < 1) startWrites = 1;
  const long gap = argc > 3 ? number(argv[3]) : 500;

  struct termios saved, raw;
  const int isTerminal = sys3(__NR_ioctl, 0, TCGETS, (long)&saved) == 0;
  if (isTerminal) {
    raw = saved;
    raw.c_iflag &= ~(unsigned)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~(unsigned)OPOST;
    raw.c_lflag &= ~(unsigned)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(unsigned)(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    sys3(__NR_ioctl, 0, TCSETS, (long)&raw);
  }
  int status = 0;
  /* Pieces of the start-up; the text is the same however cut. */
  const long start = answerAt[0], startLength = answerLength[0];
  const long piece = startLength / startWrites;
  for (long i = 0; i < startWrites && status == 0; ++i) {
    if (i > 0) work(gap);
    const long from = i * piece;
    const long to = i + 1 == startWrites ? startLength : from + piece;
    if (!writeAll(recording + start + from, to - from)) status = 1;
  }
  char key[64];
  for (long next = 1; status == 0;) {
    const long n = sys3(__NR_read, 0, (long)key, sizeof key);
    if (n == -4) continue;
    if (n <= 0 || key[0] == 'q') break;
    if (!writeAll(recording + answerAt[next], answerLength[next])) status = 1;
    next = next + 1 == records ? 1 : next + 1;
  }
  writeAll("\x1b[?1049l", 8);
  if (isTerminal) sys3(__NR_ioctl, 0, TCSETS, (long)&saved);
  return status;
}

/* The entry point: the kernel leaves argc, then the arguments, on the stack. */
__attribute__((used)) static void begin(long* stack) {
  const int status = run((int)stack[0], (char**)(stack + 1));
  sys3(__NR_exit_group, status, 0, 0);
}

__asm__(
    ".text\n"
    ".global _start\n"
    "_start:\n"
    "  xor %rbp, %rbp\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call begin\n"
    "  hlt\n");
