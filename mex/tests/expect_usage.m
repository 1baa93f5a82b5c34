function expect_usage(name, expected)
  % Calls the module NAME without inputs and checks the printed usage text and that nothing is
  % returned.
  printed = evalc(sprintf('%s()', name));
  if !strcmp(printed, expected)
    error('%s: usage text\n"%s"\ndiffers from\n"%s"', name, printed, expected);
  end
end
