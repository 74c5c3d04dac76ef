// What the test probes note; the test reads the recorded calls.
public static native func Note(text: String);
