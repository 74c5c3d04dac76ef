// The world's terminals; a computer is one of them.

public native class Terminal extends GameObject {}

public native class Computer extends Terminal {}
