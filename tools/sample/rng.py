"""The sample's own random numbers: splitmix64, the same on every Python, so the
same program always writes the same bytes."""


class Rng:
    """splitmix64: small, fast and the same on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def unit(self):
        return (self.next64() >> 11) / float(1 << 53)

    def below(self, n):
        return self.next64() % n

    def chance(self, p):
        return self.unit() < p

    def choice(self, seq):
        return seq[self.below(len(seq))]

    def shuffle(self, seq):
        for i in range(len(seq) - 1, 0, -1):
            j = self.below(i + 1)
            seq[i], seq[j] = seq[j], seq[i]
        return seq

    def weighted(self, options):
        """options: list of (value, weight) with some weight > 0."""
        total = sum(w for _, w in options)
        x = self.unit() * total
        for value, w in options:
            x -= w
            if x < 0:
                return value
        return [v for v, w in options if w > 0][-1]

    def sample_weighted(self, candidates, weight, k):
        """k distinct candidates, each drawn with odds proportional to weight(c)."""
        keyed = []
        for c in candidates:
            w = weight(c)
            if w > 0:
                u = max(self.unit(), 1e-12)
                keyed.append((u ** (1.0 / w), c))
        keyed.sort(key=lambda kc: (-kc[0], kc[1]))
        if len(keyed) < k:
            raise SystemExit("make_sample: only %d candidates for %d places" % (len(keyed), k))
        return [c for _, c in keyed[:k]]
