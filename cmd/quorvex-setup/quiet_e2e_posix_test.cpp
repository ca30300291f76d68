namespace quorvex::workflow {

// The runs have no display: there is no window to count.
int TopLevelWindows(int) {
  return 0;
}

}  // namespace quorvex::workflow
