# Wraps CMake. `make run` and `make test` do all the set-up on a fresh Debian machine.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
BENCH_MAX_BUILD ?= build-bench-max
BENCH_SHORT_BUILD ?= build-bench-short
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS = fuzz_edition fuzz_tables fuzz_expand fuzz_source fuzz_vcard fuzz_csv fuzz_merge fuzz_input
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install PREFIX=... DESTDIR=..., as make users expect.
PREFIX ?= /usr/local
DESTDIR ?=

# Debian packages the build, the tests and the bench use (abook: the vCard tests' and the
# bench's peer; cairo, pango and a font: the edition tool's PDF; poppler: its tests; mutt: the query's
# mail reader; less and sqlite3: the bench's peers for reading and for the find; chromium,
# its driver and selenium: the web site's tests and bench; nettle: the stamp's SHA-256;
# radicale, vdirsyncer and khard: the sync test's CardDAV server, sync tool and address book;
# GNU time: the bench's peak memory of the edition tool; qpdf and python3-fitz: the printed
# directory's outline and links).
DEB_PACKAGES = build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev \
  nlohmann-json3-dev faketime ncurses-term clang libclang-rt-14-dev libvterm-dev \
  valgrind libbenchmark-dev locales python3 strace libcsv-dev abook clang-format \
  libicu-dev libcairo2-dev libpango1.0-dev libharfbuzz-dev zlib1g-dev fonts-dejavu-core \
  poppler-utils mutt less sqlite3 \
  dpkg-dev lintian bash-completion zsh \
  chromium chromium-driver python3-selenium nettle-dev radicale vdirsyncer khard time \
  qpdf python3-fitz
# What `make run` needs: the compilers and the libraries of the browser and the tool, and the
# terminfo entries of today's terminals; none of the packages only the tests or the bench use.
RUN_DEB_PACKAGES = build-essential cmake ninja-build pkg-config libncurses-dev ncurses-term \
  nlohmann-json3-dev libcsv-dev libicu-dev libcairo2-dev libpango1.0-dev libharfbuzz-dev \
  zlib1g-dev fonts-dejavu-core \
  nettle-dev
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps run-deps build run test install uninstall package sanitize bench fuzz format format-check clean

all: build

deps run-deps:
	@missing=""; for p in $(if $(filter run-deps,$@),$(RUN_DEB_PACKAGES),$(DEB_PACKAGES)); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# A build folder that `make run` made without the tests gets them back here.
build: $(BUILD)/build.ninja
	@if grep -qx 'KVMR_TESTS:BOOL=OFF' $(BUILD)/CMakeCache.txt && \
	  ! echo "$(CMAKE_FLAGS)" | grep -q KVMR_TESTS; then cmake -S . -B $(BUILD) -DKVMR_TESTS=ON; fi
	cmake --build $(BUILD) -j $(JOBS)

# Only the browser and the tool, configured without the tests when nothing was built yet.
run: run-deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVMR_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kvmr kvmr-edition
	$(BUILD)/kvmr -C editions/sample

test: deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# kvmr and kvmr-edition, stripped, into $(DESTDIR)$(PREFIX)/bin, their manual pages into
# share/man/man1, README.md and FORMAT.md into share/doc/kvmr, the bash and zsh completions
# into share/bash-completion/completions and share/zsh/vendor-completions. `make uninstall`
# (with the same DESTDIR) removes what the last `make install` put, as
# $(BUILD)/install_manifest.txt lists it.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "nothing installed from $(BUILD)"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do rm -fv -- "$(DESTDIR)$$f"; done < $(BUILD)/install_manifest.txt
	@while IFS= read -r f || [ -n "$$f" ]; do dirname -- "$(DESTDIR)$$f"; done < $(BUILD)/install_manifest.txt | sort -u | \
	  while IFS= read -r d; do case "$$d" in */doc/kvmr) rmdir -- "$$d" 2>/dev/null || true;; esac; done
	@rm -f $(BUILD)/install_manifest.txt

# A Debian package of the same, under /usr, in $(BUILD) (kvmr_VERSION_ARCH.deb).
package: deps build
	cd $(BUILD) && cpack -G DEB

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVMR_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Figures for BENCHMARKS.md: kvmr beside abook, the sample edition against the maximum one
# (under ten minutes; BENCH_ROUNDS=N for fewer or more side-by-side rounds).
# `make bench BENCH_WRITE=1` also rewrites the Performance section with them.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVMR_BENCH=ON \
	  -DKVMR_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	python3 bench/run_bench.py --build $(BENCH_BUILD) --max-build $(BENCH_MAX_BUILD) \
	  --short-build $(BENCH_SHORT_BUILD) $(if $(BENCH_ROUNDS),--rounds $(BENCH_ROUNDS)) \
	  $(if $(BENCH_WRITE),--write)

# The C++ sources as .clang-format lays them out: `make format` rewrites them in place,
# `make format-check` (run by CI) names every file that differs and fails.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.h' '*.c' 2>/dev/null)
format: deps
	clang-format -i $(FORMAT_FILES)
format-check: deps
	clang-format --dry-run -Werror $(FORMAT_FILES)

# Each fuzz target runs FUZZ_SECONDS (FUZZ_JOBS > 1 forks that many workers) from its committed corpus;
# what it finds goes to fuzz-out/<target>/: new inputs to corpus/, crashes beside it. A crash
# worth keeping is committed to fuzz/corpus/<target>/ as crash-<what>.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKVMR_FUZZ=ON -DKVMR_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p fuzz-out/$$t/corpus; \
	  dict=""; [ -f fuzz/$$t.dict ] && dict="-dict=fuzz/$$t.dict"; \
	  par=""; [ $(FUZZ_JOBS) -gt 1 ] && par="-fork=$(FUZZ_JOBS)"; \
	  echo "== $$t: $(FUZZ_SECONDS) s, $(FUZZ_JOBS) job(s)"; \
	  $(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) $$par \
	    -print_final_stats=1 -artifact_prefix=fuzz-out/$$t/ $$dict \
	    fuzz-out/$$t/corpus fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(BENCH_BUILD) $(BENCH_MAX_BUILD) $(BENCH_SHORT_BUILD) \
	  $(FUZZ_BUILD)
