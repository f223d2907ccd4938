"""The sections of the sample edition's generator, tools/make_sample.py."""
